#include "HardwareInfo/VolumeDisk.h"

#include <winioctl.h>

#include "Platform/CStringW.h"
#include "Platform/Handle.h"

std::optional<DWORD> GetVolumeFirstDisk(wchar_t driveLetter, DWORD access) {
  const CStringW path = FormatText(L"\\\\.\\%c:", driveLetter);
  const CFileHandle volume(
      CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!volume) return std::nullopt;
  // Room for one extent: a volume that spans several disks fails. The count is not asked, as some
  // systems leave it 0 beside the one extent they fill.
  VOLUME_DISK_EXTENTS extents = {};
  DWORD returned = 0;
  if (!DeviceIoControl(volume.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, &extents, sizeof(extents),
                       &returned, nullptr) ||
      returned < sizeof(extents)) {
    return std::nullopt;
  }
  return extents.Extents[0].DiskNumber;
}
