#pragma once

#include <cstdint>
#include <span>

#include "Common/text/LString.h"
#include "Platform/CStringW.h"

// What the disk report shows of one disk's own answers.
struct TDiskSmartInfo {
  int32_t powerOnHours = 0;  // -1 when the disk does not say
  int32_t temperature = 0;   // degrees Celsius, 0 when unknown
  int32_t bufferSize = 0;    // bytes
  bvrk::basiclibrary::LString transferMode;
  bvrk::basiclibrary::LString rotationRate;
  bvrk::basiclibrary::LString serialNumber;
  int32_t powerCycleCount = 0;
  int32_t mediaType = 0;  // of the storage management classes, filled by the disk reader
};

// Asks one physical disk, through its storage driver, for its IDENTIFY data and SMART attributes.
// Holds nothing between disks. Every failure ends in the defaults of TDiskSmartInfo.
class CAtaSmartReader {
 public:
  // devicePath: \\.\PHYSICALDRIVEn. pnpDeviceId picks the disk's own entry when WMI has to give the
  // temperature. Always true.
  bool ReadDisk(const wchar_t* devicePath, const CStringW& pnpDeviceId, TDiskSmartInfo& info) const;

  // By ATA pass-through, else by the older SMART interface; a failure leaves the buffer zero.
  bool IdentifyDevice(const wchar_t* devicePath, std::span<uint8_t, 512> buffer) const;
  bool PassThroughIdentify(const wchar_t* devicePath, std::span<uint8_t, 512> buffer) const;

  // The SMART READ DATA table into the buffer.
  bool ReadSmartAttributes(const wchar_t* devicePath, std::span<uint8_t, 512> buffer) const;

  // The temperature that the storage driver's WMI class holds for this disk; 0 when unknown.
  static int32_t ReadSmartTemperatureFromWmi(const CStringW& pnpDeviceId);
};
