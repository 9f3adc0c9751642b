#include "HardwareInfo/VolumeDisk.h"
#include "plugin/report/HardwareReport.h"

namespace {

// "A:\", a terminator, and so on for every letter, then a second terminator.
constexpr DWORD kAllDriveRootsLength = 26 * 4 + 1;

}  // namespace

uint32_t GetVolumeDiskNumber(const wchar_t* root) { return GetVolumeFirstDisk(root[0], GENERIC_READ).value_or(0); }

float GetDiskUsedBytes(uint32_t disk) {
  wchar_t roots[kAllDriveRootsLength] = {};
  if (GetLogicalDriveStringsW(kAllDriveRootsLength, roots) > kAllDriveRootsLength) return 0;

  // Summed in single precision, as receivers have always been shown it.
  float total = 0;
  float free = 0;
  for (const wchar_t* root = roots; *root; root += wcslen(root) + 1) {
    // A volume that cannot be asked for its disk counts as lying on disk 0.
    if (GetDriveTypeW(root) != DRIVE_FIXED || GetVolumeDiskNumber(root) != disk) continue;
    ULARGE_INTEGER freeToCaller = {};
    ULARGE_INTEGER totalBytes = {};
    if (!GetDiskFreeSpaceExW(root, &freeToCaller, &totalBytes, nullptr)) continue;
    total += static_cast<float>(totalBytes.QuadPart);
    free += static_cast<float>(freeToCaller.QuadPart);
  }
  return total - free;
}
