#pragma once

#include <cstdint>
#include <span>

#include "Platform/CStringW.h"

// The firmware's System Information structure (type 1) in wide text (SmbiosSystemRecord.h). Each text is
// empty when the table lacks it.
struct TSmbiosSystemInfo {
  CStringW manufacturer;
  CStringW productName;
  CStringW version;
  CStringW serialNumber;
  CStringW uuid;  // 32 upper-case hexadecimal digits, the bytes in the order stored.
  CStringW skuNumber;
  CStringW family;
};

// From a raw table (SmbiosTable.h); the texts are read in the system ANSI code page.
TSmbiosSystemInfo DecodeSmbiosSystemInfo(std::span<const uint8_t> raw);

// This machine's, read on the first call. A table that could not be read is not read again.
const TSmbiosSystemInfo& GetSmbiosSystemInfo();
