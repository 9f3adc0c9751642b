#include "Common/identity/SmbiosFirmware.h"

#include <windows.h>

namespace {

constexpr DWORD kRawSmbiosProvider = 0x52534D42;  // 'RSMB'

}  // namespace

std::vector<uint8_t> ReadSmbiosFirmwareTable() {
  const UINT size = GetSystemFirmwareTable(kRawSmbiosProvider, 0, nullptr, 0);
  if (size == 0) return {};
  std::vector<uint8_t> table(size);
  if (GetSystemFirmwareTable(kRawSmbiosProvider, 0, table.data(), size) != size) return {};
  return table;
}
