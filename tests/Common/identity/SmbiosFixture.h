#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Builds raw SMBIOS tables, header included, the way the firmware-table provider returns them.
using TBytes = std::vector<uint8_t>;

// `formatted` follows the type and length bytes and the handle; the texts form the string set.
inline TBytes SmbiosStructure(uint8_t type, const TBytes& formatted,
                              std::initializer_list<std::string_view> texts = {}) {
  TBytes bytes{type, static_cast<uint8_t>(4 + formatted.size()), 0x34, 0x12};
  bytes.insert(bytes.end(), formatted.begin(), formatted.end());
  for (const auto text : texts) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  if (texts.size() == 0) bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

inline TBytes SmbiosEndOfTable() { return {127, 4, 0xFE, 0xFF, 0, 0}; }

// The header claims the length of the structures unless told otherwise.
inline TBytes SmbiosTableBytes(std::initializer_list<TBytes> structures, int64_t claimedLength = -1) {
  TBytes body;
  for (const auto& structure : structures) body.insert(body.end(), structure.begin(), structure.end());
  const auto length = static_cast<uint32_t>(claimedLength < 0 ? body.size() : claimedLength);
  TBytes raw{0, 3, 4, 0};
  for (int shift = 0; shift < 32; shift += 8) raw.push_back(static_cast<uint8_t>(length >> shift));
  raw.insert(raw.end(), body.begin(), body.end());
  return raw;
}

// A system-information structure of the given formatted length (at most 27): strings 1 to 4 at offsets
// 4 to 7, UUID bytes 00 11 22 ... FF, wake-up type 6, SKU string 5 and family string 6.
inline TBytes SystemInformation(size_t formattedLength, std::initializer_list<std::string_view> texts) {
  TBytes formatted{1, 2, 3, 4};
  for (int i = 0; i < 16; ++i) formatted.push_back(static_cast<uint8_t>(i * 0x11));
  formatted.insert(formatted.end(), {6, 5, 6});
  formatted.resize(formattedLength - 4);
  return SmbiosStructure(1, formatted, texts);
}
