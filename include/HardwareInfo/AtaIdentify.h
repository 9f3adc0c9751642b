#pragma once

// Decodes the IDENTIFY DEVICE data of an ATA disk (ATA8-ACS, 7.16). Bytes in, a record out: no
// Windows header, so that it can be fuzzed on any system.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr size_t kAtaIdentifySize = 512;  // 256 little-endian words

// The fastest link of a disk. The codes order the modes; a SATA code is 10 or more.
struct TAtaTransferMode {
  const char* text;
  int code;
};

struct TAtaIdentity {
  std::string serialNumber;  // words 10-19
  std::string firmware;      // words 23-26
  std::string model;         // words 27-46
  int32_t bufferSize = 0;    // bytes
  int majorVersion = 0;      // the highest ATA version supported, 0 when the disk names none
  TAtaTransferMode transferMode = {"", 1};
  std::string rotationRate;  // "7200 RPM", "1 RPM" for a solid-state disk; empty before ATA-7
};

// Words that the data does not hold read as 0, so a short answer decodes as far as it goes.
TAtaIdentity DecodeAtaIdentify(std::span<const uint8_t> data);

// Words 63 (multiword DMA), 76 (SATA capabilities) and 88 (Ultra DMA).
TAtaTransferMode GetTransferMode(uint16_t word63, uint16_t word76, uint16_t word88);

// Word 80: the highest of ATA versions 1 to 14 that the disk supports.
int GetMajorVersionName(uint16_t word80);
