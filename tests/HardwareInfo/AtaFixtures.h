#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// IDENTIFY DEVICE data laid out as the ATA command set describes it.
class CIdentifyData {
 public:
  CIdentifyData& Word(size_t index, uint16_t value) {
    m_bytes[index * 2] = static_cast<uint8_t>(value);
    m_bytes[index * 2 + 1] = static_cast<uint8_t>(value >> 8);
    return *this;
  }

  // Padded with blanks; the first character of each pair goes into the high byte.
  CIdentifyData& Text(size_t firstWord, size_t wordCount, std::string_view text) {
    for (size_t index = 0; index < wordCount * 2; ++index) {
      const char character = index < text.size() ? text[index] : ' ';
      m_bytes[firstWord * 2 + (index ^ 1)] = static_cast<uint8_t>(character);
    }
    return *this;
  }
  CIdentifyData& Serial(std::string_view text) { return Text(10, 10, text); }
  CIdentifyData& Firmware(std::string_view text) { return Text(23, 4, text); }
  CIdentifyData& Model(std::string_view text) { return Text(27, 20, text); }

  const std::array<uint8_t, 512>& Bytes() const { return m_bytes; }

 private:
  std::array<uint8_t, 512> m_bytes{};
};

// A SMART READ DATA table with one entry per call, in order.
class CSmartTable {
 public:
  CSmartTable& Entry(uint8_t id, uint64_t raw) {
    const size_t offset = 2 + m_count++ * 12;
    m_bytes[offset] = id;
    for (size_t index = 0; index < 6; ++index) m_bytes[offset + 5 + index] = static_cast<uint8_t>(raw >> (8 * index));
    return *this;
  }

  const std::array<uint8_t, 512>& Bytes() const { return m_bytes; }

 private:
  std::array<uint8_t, 512> m_bytes{};
  size_t m_count = 0;
};
