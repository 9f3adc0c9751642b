#include "Common/suite/ConfigValue.h"

#include <windows.h>

#include <shlwapi.h>

#include "Common/system/OverrideFile.h"

namespace {

// A value that does not fit, with its terminator, is taken as absent.
constexpr DWORD kValueSize = 512;

}  // namespace

CStringW GetConfigValue(const CStringW& key, const CStringW& defaultValue) {
  if (!PathFileExistsW(kOverrideFile)) return defaultValue;

  // One more character tells a value that fits from one that was cut, whether or not the last error says so.
  SetLastError(ERROR_SUCCESS);
  wchar_t value[kValueSize + 1] = {};
  const DWORD length = GetPrivateProfileStringW(kOverrideSection, key, L"", value, kValueSize + 1, kOverrideFile);
  if (GetLastError() == ERROR_MORE_DATA || length >= kValueSize || length == 0) return defaultValue;
  return value;
}
