#include <windows.h>

#include "Common/system/Files.h"
#include "Common/system/ModulePath.h"
#include "Common/system/Processes.h"
#include "Common/system/Registry.h"
#include "plugin/report/DisplayMemory.h"

namespace {

// Where the helper program leaves one value per adapter, named by its vendor and device id.
constexpr wchar_t kGpuKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\GPU";
constexpr wchar_t kHelperArgument[] = L"--gethardwareinfo=gpu";

// A 32-bit process on a 64-bit Windows needs the 64-bit helper to see the adapters' drivers.
bool IsWow64() {
  using TIsWow64Process = BOOL WINAPI(HANDLE, PBOOL);
  const auto isWow64Process = FindExport<TIsWow64Process>(GetModuleHandleW(L"kernel32"), "IsWow64Process");
  BOOL wow64 = FALSE;
  return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool ReadStoredMemory(const CStringW& vendorDeviceId, uint64_t& bytes) {
  return ReadHkcuQword(kGpuKey, vendorDeviceId.GetString(), KEY_READ | KEY_WOW64_32KEY, bytes);
}

}  // namespace

uint64_t QueryGpuMemoryFromHelper(const CStringW& vendorDeviceId) {
  const CStringW helper = GetCurrentModuleFolderUncached() + (IsWow64() ? L"TdwHelper64.exe" : L"TdwHelper.exe");
  const bool helperExists = FileExists(helper);

  uint64_t bytes = 0;
  if ((!ReadStoredMemory(vendorDeviceId, bytes) || bytes == 0) && helperExists) {
    ShellExecuteWait(helper, kHelperArgument, true);
    ReadStoredMemory(vendorDeviceId, bytes);  // A failed read leaves 0.
  }
  // The adapters' drivers may change: the next report finds a fresh value.
  if (helperExists) ShellExecuteWait(helper, kHelperArgument, false);
  return bytes;
}
