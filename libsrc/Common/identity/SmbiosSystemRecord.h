#pragma once

// The firmware's System Information structure (type 1) as the table holds it, its texts in the
// firmware's own code page. No Windows header, so that it can be fuzzed on any system.

#include <cstdint>
#include <span>
#include <string>

// Each text is empty when the table lacks it.
struct TSmbiosSystemRecord {
  std::string manufacturer;
  std::string productName;
  std::string version;
  std::string serialNumber;
  std::string uuid;  // 32 upper-case hexadecimal digits, the bytes in the order stored.
  std::string skuNumber;
  std::string family;
};

// From a raw table (SmbiosTable.h).
TSmbiosSystemRecord DecodeSmbiosSystemRecord(std::span<const uint8_t> raw);
