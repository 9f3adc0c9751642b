/*
 * Fills a disk's report from its IDENTIFY data and its SMART attributes. IDENTIFY is tried by ATA
 * pass-through and then by the older SMART interface, which is the only way used for the
 * attributes. ReadDisk has to decode IDENTIFY first, because the model, firmware, version and
 * transfer mode decide the unit in which the power-on hours are counted. WMI is the last resort
 * for the temperature.
 */
#include "HardwareInfo/AtaSmartReader.h"

#include <windows.h>

#include <ntddscsi.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>

#include "HardwareInfo/AtaIdentify.h"
#include "HardwareInfo/PowerOnHours.h"
#include "HardwareInfo/SmartAttributes.h"
#include "Platform/Handle.h"

namespace {

constexpr UCHAR kIdentifyDevice = 0xEC;  // ATA command
constexpr UCHAR kSmartCommand = 0xB0;
constexpr UCHAR kSmartReadData = 0xD0;                                // feature of the SMART command
constexpr UCHAR kSmartCylinderLow = 0x4F, kSmartCylinderHigh = 0xC2;  // the SMART signature
constexpr UCHAR kMasterDevice = 0xA0;
constexpr ULONG kPassThroughTimeout = 2;  // seconds

// The data follows the header, aligned as the driver expects it.
constexpr size_t kPassThroughDataOffset = 44;
// The header must end before the data begins. It takes 40 bytes in a 32-bit build but 48 in a
// 64-bit one, where this assertion stops the compilation.
static_assert(sizeof(ATA_PASS_THROUGH_EX) <= kPassThroughDataOffset);
constexpr size_t kPassThroughSize = kPassThroughDataOffset + kAtaIdentifySize;

// SENDCMDOUTPARAMS ends with the first byte of its data.
constexpr DWORD kSmartOutputSize = offsetof(SENDCMDOUTPARAMS, bBuffer) + kSmartDataSize;

// Both control codes sent here demand read and write access. The sharing flags let the open
// succeed while others, such as a mounted volume, have the disk open.
CFileHandle OpenDisk(const wchar_t* devicePath) {
  return CFileHandle(CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
}

// Sends one command through the older SMART interface; true when the driver returned the whole block.
bool SmartReceive(const wchar_t* devicePath, const IDEREGS& registers, std::span<uint8_t, 512> buffer) {
  const CFileHandle disk = OpenDisk(devicePath);
  if (!disk) return false;
  SENDCMDINPARAMS input = {};
  input.cBufferSize = kSmartDataSize;
  input.irDriveRegs = registers;
  uint8_t output[kSmartOutputSize] = {};
  DWORD returned = 0;
  // A short answer counts as a failure: 16 bytes stand before the data, so the driver must return
  // exactly 16 + 512 = 528. The caller's buffer is written only after this test.
  if (!DeviceIoControl(disk.Get(), SMART_RCV_DRIVE_DATA, &input, sizeof(input), output, sizeof(output), &returned,
                       nullptr) ||
      returned != kSmartOutputSize) {
    return false;
  }
  std::memcpy(buffer.data(), output + offsetof(SENDCMDOUTPARAMS, bBuffer), buffer.size());
  return true;
}

}  // namespace

bool CAtaSmartReader::PassThroughIdentify(const wchar_t* devicePath, std::span<uint8_t, 512> buffer) const {
  const CFileHandle disk = OpenDisk(devicePath);
  if (!disk) return false;
  // One buffer serves both directions: the header goes in at its start, and the answer comes back
  // at offset 44 of the same 556 bytes.
  alignas(ULONG_PTR) uint8_t request[kPassThroughSize] = {};
  ATA_PASS_THROUGH_EX header = {};
  header.Length = sizeof(header);
  header.AtaFlags = ATA_FLAGS_DATA_IN;
  header.DataTransferLength = kAtaIdentifySize;
  header.TimeOutValue = kPassThroughTimeout;
  header.DataBufferOffset = kPassThroughDataOffset;
  header.CurrentTaskFile[5] = kMasterDevice;  // device register
  header.CurrentTaskFile[6] = kIdentifyDevice;
  std::memcpy(request, &header, sizeof(header));
  DWORD returned = 0;
  if (!DeviceIoControl(disk.Get(), IOCTL_ATA_PASS_THROUGH, request, sizeof(request), request, sizeof(request),
                       &returned, nullptr)) {
    return false;
  }
  std::memcpy(buffer.data(), request + kPassThroughDataOffset, buffer.size());
  return true;
}

bool CAtaSmartReader::IdentifyDevice(const wchar_t* devicePath, std::span<uint8_t, 512> buffer) const {
  // A driver may report success and still deliver no usable data, so an answer without a model
  // name also leads to the older interface.
  if (PassThroughIdentify(devicePath, buffer) && !DecodeAtaIdentify(buffer).model.empty()) return true;
  // Clears what the first attempt may have left, so that the two answers never mix.
  std::memset(buffer.data(), 0, buffer.size());
  IDEREGS registers = {};
  registers.bSectorCountReg = 1;
  registers.bSectorNumberReg = 1;
  registers.bDriveHeadReg = kMasterDevice;
  registers.bCommandReg = kIdentifyDevice;
  if (SmartReceive(devicePath, registers, buffer)) return true;
  std::memset(buffer.data(), 0, buffer.size());
  return false;
}

// The features register selects reading the data among the SMART subcommands, and a disk accepts
// the command only with the signature in the cylinder registers. On failure the buffer stays as
// the caller passed it.
bool CAtaSmartReader::ReadSmartAttributes(const wchar_t* devicePath, std::span<uint8_t, 512> buffer) const {
  IDEREGS registers = {};
  registers.bFeaturesReg = kSmartReadData;
  registers.bSectorCountReg = 1;
  registers.bSectorNumberReg = 1;
  registers.bCylLowReg = kSmartCylinderLow;
  registers.bCylHighReg = kSmartCylinderHigh;
  registers.bDriveHeadReg = kMasterDevice;
  registers.bCommandReg = kSmartCommand;
  return SmartReceive(devicePath, registers, buffer);
}

bool CAtaSmartReader::ReadDisk(const wchar_t* devicePath, const CStringW& pnpDeviceId, TDiskSmartInfo& info) const {
  uint8_t identifyData[kAtaIdentifySize] = {};
  IdentifyDevice(devicePath, identifyData);  // a failure leaves zeros, which decode as nothing
  const TAtaIdentity identity = DecodeAtaIdentify(identifyData);
  const int unit =
      GetPowerOnHoursUnit(identity.model, identity.firmware, identity.majorVersion, identity.transferMode.code);

  TSmartValues values;
  uint8_t smartData[kSmartDataSize] = {};
  // Parsed only after a successful read; otherwise the values keep their initial state and the
  // report is still filled.
  if (ReadSmartAttributes(devicePath, smartData)) ParseSmartAttributes(smartData, unit, values);

  info.powerOnHours = values.powerOnHours;
  info.temperature = values.temperature;
  info.bufferSize = identity.bufferSize;
  info.transferMode = identity.transferMode.text;
  info.serialNumber = identity.serialNumber.c_str();
  info.rotationRate = identity.rotationRate.c_str();
  info.powerCycleCount = values.powerCycleCount;
  // 0 stands for unknown here, so WMI is asked when the attributes held no temperature or could
  // not be read.
  if (info.temperature == 0) info.temperature = ReadSmartTemperatureFromWmi(pnpDeviceId);
  return true;
}
