// Volumes and the disk extents that they lie on. "volumes": {"D:": [{"disk": 1, "offset": 1048576,
// "length": 1000202043392}]}; C: lies on disk 0 unless the member says otherwise.
#include <windows.h>

#include <winioctl.h>

#include <cstring>
#include <cwctype>
#include <vector>

#include "Common/text/Convert.h"
#include "tests/support/sim/Devices.h"
#include "tests/support/sim/Machine.h"

namespace {

constexpr LONGLONG kFirstPartitionOffset = 1 << 20;  // Where Windows puts the first partition.

class CVolume final : public sim::CDevice {
 public:
  explicit CVolume(std::vector<DISK_EXTENT> extents) : m_extents(std::move(extents)) {}

  bool Control(DWORD code, std::span<const BYTE>, std::span<BYTE> output, DWORD& written, DWORD& error) override {
    if (code != IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS) return sim::Refuse(error, ERROR_INVALID_FUNCTION);
    VOLUME_DISK_EXTENTS header{};
    if (output.size() < sizeof(header)) return sim::Refuse(error, ERROR_INSUFFICIENT_BUFFER);

    header.NumberOfDiskExtents = static_cast<DWORD>(m_extents.size());
    const size_t size = offsetof(VOLUME_DISK_EXTENTS, Extents) + m_extents.size() * sizeof(DISK_EXTENT);
    if (output.size() < size) {
      // The driver says how many extents there are, so that the caller can ask again with room for all.
      std::memcpy(output.data(), &header, offsetof(VOLUME_DISK_EXTENTS, Extents));
      written = offsetof(VOLUME_DISK_EXTENTS, Extents);
      return sim::Refuse(error, ERROR_MORE_DATA);
    }
    std::memcpy(output.data(), &header, offsetof(VOLUME_DISK_EXTENTS, Extents));
    std::memcpy(output.data() + offsetof(VOLUME_DISK_EXTENTS, Extents), m_extents.data(),
                m_extents.size() * sizeof(DISK_EXTENT));
    written = static_cast<DWORD>(size);
    return true;
  }

 private:
  std::vector<DISK_EXTENT> m_extents;
};

}  // namespace

namespace sim {

bool IsVolumePath(std::wstring_view path) {
  return path.size() == 6 && path.substr(0, 4) == L"\\\\.\\" && std::iswalpha(path[4]) && path[5] == L':';
}

std::unique_ptr<CDevice> OpenVolume(std::wstring_view path) {
  const std::wstring_view letter = path.substr(4);
  const CJsonView volumes = Machine()["volumes"];
  for (const std::string& name : volumes.MemberNames()) {
    if (!EqualsNoCase(Utf8ToWide(name).View(), letter)) continue;
    std::vector<DISK_EXTENT> extents;
    for (const CJsonView& extent : volumes[name].Elements()) {
      extents.push_back({static_cast<DWORD>(extent["disk"].Int().value_or(0)),
                         {.QuadPart = extent["offset"].Int64().value_or(kFirstPartitionOffset)},
                         {.QuadPart = extent["length"].Int64().value_or(0)}});
    }
    return std::make_unique<CVolume>(std::move(extents));
  }
  if (EqualsNoCase(letter, L"C:"))
    return std::make_unique<CVolume>(std::vector<DISK_EXTENT>{{0, {.QuadPart = kFirstPartitionOffset}, {}}});
  return nullptr;
}

}  // namespace sim
