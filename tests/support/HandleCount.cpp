#include "tests/support/HandleCount.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX and SYSTEM_HANDLE_INFORMATION_EX, which the SDK leaves out.
struct THandleEntry {
  void* object;
  ULONG_PTR processId;
  ULONG_PTR handle;
  ULONG grantedAccess;
  USHORT creatorBackTraceIndex;
  USHORT objectTypeIndex;
  ULONG attributes;
  ULONG reserved;
};

struct THandleList {
  ULONG_PTR count;
  ULONG_PTR reserved;
  THandleEntry entries[1];
};

using TQuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

}  // namespace

long CountOwnHandles() {
  const auto query = reinterpret_cast<TQuerySystemInformation>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<uint8_t> buffer(1 << 16);
  LONG status = 0;
  for (;;) {
    ULONG needed = 0;
    status = query(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status != kStatusInfoLengthMismatch) break;
    buffer.resize(buffer.size() * 2);  // Other processes may open handles between two calls.
  }
  if (status < 0) return -1;
  const auto* list = reinterpret_cast<const THandleList*>(buffer.data());
  long own = 0;
  for (ULONG_PTR index = 0; index < list->count; ++index) {
    if (list->entries[index].processId == GetCurrentProcessId()) ++own;
  }
  return own;
}
