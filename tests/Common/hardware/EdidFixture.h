#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A base block laid out as the VESA standard has it: the header, the maker word at 8, the serial
// number at 12 and four 18-byte descriptors from 54. Zeros where a test does not write.
class CEdidFixture {
 public:
  static constexpr size_t kDescriptors[] = {54, 72, 90, 108};

  CEdidFixture() { std::copy_n("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8, m_bytes.begin()); }

  // Big-endian, the bytes as a test gives them: 0x10, 0xAC is DEL.
  CEdidFixture& Maker(uint8_t high, uint8_t low) {
    m_bytes[8] = high;
    m_bytes[9] = low;
    return *this;
  }
  CEdidFixture& SerialNumber(uint32_t number) {
    for (size_t i = 0; i < 4; ++i) m_bytes[12 + i] = static_cast<uint8_t>(number >> (8 * i));
    return *this;
  }
  // A detailed timing of 148.5 MHz, with its active pixels and its image size in millimetres.
  CEdidFixture& Timing(size_t slot, unsigned width, unsigned height, unsigned widthMm, unsigned heightMm) {
    uint8_t* const d = &m_bytes[kDescriptors[slot]];
    d[0] = 0x02;
    d[1] = 0x3A;
    d[2] = width & 0xFF;
    d[4] = static_cast<uint8_t>((width >> 8) << 4);
    d[5] = height & 0xFF;
    d[7] = static_cast<uint8_t>((height >> 8) << 4);
    d[12] = widthMm & 0xFF;
    d[13] = heightMm & 0xFF;
    d[14] = static_cast<uint8_t>((widthMm >> 8) << 4 | (heightMm >> 8));
    return *this;
  }
  // A display descriptor: tag 0xFF serial number, 0xFC product name, 0xFD range limits.
  CEdidFixture& Display(size_t slot, uint8_t tag, std::string_view text) {
    uint8_t* const d = &m_bytes[kDescriptors[slot]];
    d[3] = tag;
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 13), d + 5);
    return *this;
  }

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::string Hex() const {
    std::string hex;
    for (const uint8_t byte : m_bytes) {
      char pair[3];
      std::snprintf(pair, sizeof(pair), "%02x", byte);
      hex += pair;
    }
    return hex;
  }

 private:
  std::vector<uint8_t> m_bytes = std::vector<uint8_t>(128);
};
