#pragma once

// The structures of a raw SMBIOS table as the firmware-table provider 'RSMB' hands it over: an 8-byte
// header (calling method, major version, minor version, DMI revision, 32-bit little-endian length), then
// the structures. Nothing here reads a byte outside the span it was given, whatever the lengths in the
// table claim. No Windows header, so that it can be fuzzed on any system.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr uint8_t kSmbiosSystemInformation = 1;
inline constexpr uint8_t kSmbiosMemoryDevice = 17;
inline constexpr uint8_t kSmbiosEndOfTable = 127;

// One structure: its formatted area, which begins with the type and length bytes, and its string set.
struct TSmbiosStructure {
  uint8_t type = 0;
  std::span<const uint8_t> formatted;
  // The zero-terminated texts, without the extra zero that ends the set. Empty when the set is.
  std::span<const uint8_t> strings;

  // Whether the formatted area holds these bytes; a field that an older version lacks is not there.
  bool Holds(size_t offset, size_t size = 1) const noexcept {
    return offset <= formatted.size() && size <= formatted.size() - offset;
  }
  // 0 when the formatted area does not hold it.
  uint8_t Byte(size_t offset) const noexcept { return Holds(offset) ? formatted[offset] : 0; }

  // Text number `number` of the set, counting from 1. Empty for 0 and for a number beyond the last text.
  std::string_view String(uint8_t number) const noexcept;
  // The text whose number the formatted area holds at that offset.
  std::string_view StringAt(size_t offset) const noexcept { return String(Byte(offset)); }
};

struct TSmbiosTable {
  uint8_t majorVersion = 0;
  uint8_t minorVersion = 0;
  // In table order, up to the end-of-table structure. A structure that does not fit, or whose length
  // is below the 4 bytes of every structure's header, ends the walk: what follows it cannot be found.
  std::vector<TSmbiosStructure> structures;

  // The first structure of that type, or null.
  const TSmbiosStructure* Find(uint8_t type) const noexcept;
};

// The structures point into `raw`, which must outlive them. Nothing for less than a header.
TSmbiosTable ParseSmbiosTable(std::span<const uint8_t> raw);
