#include "Common/identity/SmbiosFirmware.h"

#include <windows.h>

#include <new>

namespace {

constexpr DWORD kRawSmbiosProvider = 0x52534D42;  // 'RSMB'

}  // namespace

std::vector<uint8_t> ReadSmbiosFirmwareTable() {
  const UINT size = GetSystemFirmwareTable(kRawSmbiosProvider, 0, nullptr, 0);
  if (size == 0) return {};
  std::vector<uint8_t> table;
  try {
    table.resize(size);
  } catch (const std::bad_alloc&) {
    // Firmware that claims more than the process can hold has no table for its readers.
    return {};
  }
  if (GetSystemFirmwareTable(kRawSmbiosProvider, 0, table.data(), size) != size) return {};
  return table;
}
