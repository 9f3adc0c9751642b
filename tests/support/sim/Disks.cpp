// Physical disks that speak ATA: IDENTIFY DEVICE and SMART READ DATA, through ATA pass-through, IDE
// pass-through and the SMART requests of the disk driver. A disk without "identify" speaks no ATA (as an
// NVMe disk does), and one without "smart" has SMART turned off.
#include <windows.h>

#include <ntddscsi.h>
#include <winioctl.h>

#include <cstring>
#include <cwctype>

#include "Common/text/Convert.h"
#include "tests/support/sim/Devices.h"
#include "tests/support/sim/Machine.h"

namespace {

constexpr std::wstring_view kDiskPrefix = L"\\\\.\\PHYSICALDRIVE";
constexpr size_t kSectorSize = 512;

// ATA commands, and the registers that SMART READ DATA carries (ATA8-ACS 7.52.5).
constexpr BYTE kIdentifyDevice = 0xEC;
constexpr BYTE kSmart = 0xB0;
constexpr BYTE kSmartReadData = 0xD0;
constexpr BYTE kSmartLbaMid = 0x4F;
constexpr BYTE kSmartLbaHigh = 0xC2;
constexpr BYTE kStatusReady = 0x50;  // DRDY and DSC: the command ended without error.

// The task file in the order of ATA_PASS_THROUGH_EX, which IDEREGS shares.
struct TTaskFile {
  BYTE features, sectorCount, lbaLow, lbaMid, lbaHigh, device, command, reserved;
};

// The buffer of IOCTL_IDE_PASS_THROUGH: the registers, then the data's size and the data.
struct TIdePassThrough {
  TTaskFile registers;
  ULONG dataBufferSize;
};

class CDisk final : public sim::CDevice {
 public:
  explicit CDisk(CJsonView description) : m_description(std::move(description)) {}

  bool Control(DWORD code, std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) override {
    if (!m_description["identify"].Text()) return sim::Refuse(error, ERROR_INVALID_FUNCTION);
    switch (code) {
      case IOCTL_ATA_PASS_THROUGH: return AtaPassThrough(input, output, written, error);
      case IOCTL_IDE_PASS_THROUGH: return IdePassThrough(input, output, written, error);
      case SMART_RCV_DRIVE_DATA: return ReceiveDriveData(input, output, written, error);
      default: return sim::Refuse(error, ERROR_INVALID_FUNCTION);
    }
  }

 private:
  // The sector that the command reads, or false when the drive aborts it.
  bool Execute(const TTaskFile& registers, std::string& sector, DWORD& error) const {
    const char* member = nullptr;
    if (registers.command == kIdentifyDevice) member = "identify";
    if (registers.command == kSmart && registers.features == kSmartReadData && registers.lbaMid == kSmartLbaMid &&
        registers.lbaHigh == kSmartLbaHigh) {
      member = "smart";
    }
    const auto hex = member ? m_description[member].Text() : std::nullopt;
    if (!hex) return sim::Refuse(error, ERROR_IO_DEVICE);
    sector = sim::DecodeHex(*hex, member);
    sector.resize(kSectorSize);
    return true;
  }

  bool AtaPassThrough(std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    ATA_PASS_THROUGH_EX header;
    if (!sim::ReadStruct(input, header) || header.Length != sizeof(header)) {
      return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    }
    const size_t end = size_t{header.DataBufferOffset} + header.DataTransferLength;
    if (header.DataBufferOffset < sizeof(header) || end > output.size() || !(header.AtaFlags & ATA_FLAGS_DATA_IN) ||
        header.DataTransferLength < kSectorSize) {
      return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    }
    TTaskFile registers;
    std::memcpy(&registers, header.CurrentTaskFile, sizeof(registers));
    std::string sector;
    if (!Execute(registers, sector, error)) return false;

    header.CurrentTaskFile[6] = kStatusReady;
    std::memcpy(output.data(), &header, sizeof(header));
    std::memcpy(output.data() + header.DataBufferOffset, sector.data(), sector.size());
    written = static_cast<DWORD>(header.DataBufferOffset + sector.size());
    return true;
  }

  bool IdePassThrough(std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    TIdePassThrough header;
    if (!sim::ReadStruct(input, header) || header.dataBufferSize < kSectorSize ||
        output.size() < sizeof(header) + header.dataBufferSize) {
      return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    }
    std::string sector;
    if (!Execute(header.registers, sector, error)) return false;

    header.registers.command = kStatusReady;
    std::memcpy(output.data(), &header, sizeof(header));
    std::memcpy(output.data() + sizeof(header), sector.data(), sector.size());
    written = static_cast<DWORD>(sizeof(header)) + static_cast<DWORD>(sector.size());
    return true;
  }

  bool ReceiveDriveData(std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    // Both structures end in a one-byte placeholder for the data, which the sizes leave out.
    constexpr size_t kInputSize = sizeof(SENDCMDINPARAMS) - 1;
    constexpr size_t kOutputHeaderSize = sizeof(SENDCMDOUTPARAMS) - 1;
    SENDCMDINPARAMS command;
    if (input.size() < kInputSize) return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    std::memcpy(&command, input.data(), kInputSize);
    // Both commands read one sector, and the driver takes no other size.
    if (command.cBufferSize != kSectorSize) return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    if (output.size() < kOutputHeaderSize + kSectorSize) return sim::Refuse(error, ERROR_INSUFFICIENT_BUFFER);

    TTaskFile registers;
    std::memcpy(&registers, &command.irDriveRegs, sizeof(registers));
    std::string sector;
    if (!Execute(registers, sector, error)) return false;

    SENDCMDOUTPARAMS answer{};
    answer.cBufferSize = kSectorSize;
    std::memcpy(output.data(), &answer, kOutputHeaderSize);
    std::memcpy(output.data() + kOutputHeaderSize, sector.data(), sector.size());
    written = static_cast<DWORD>(kOutputHeaderSize) + static_cast<DWORD>(sector.size());
    return true;
  }

  CJsonView m_description;
};

}  // namespace

namespace sim {

bool IsDiskPath(std::wstring_view path) { return StartsWithNoCase(path, kDiskPrefix); }

std::unique_ptr<CDevice> OpenDisk(std::wstring_view path) {
  const CJsonView disks = Machine()["disks"];
  for (const std::string& name : disks.MemberNames()) {
    if (EqualsNoCase(Utf8ToWide(name).View(), path)) return std::make_unique<CDisk>(disks[name]);
  }
  return nullptr;
}

}  // namespace sim
