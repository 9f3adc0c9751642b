#include "Common/suite/ConfigValue.h"

#include <windows.h>

#include <shlwapi.h>

#include "Common/system/DeploymentSettings.h"
#include "Common/system/OverrideFile.h"
#include "Common/text/Convert.h"

namespace {

// A value that does not fit, with its terminator, is taken as absent.
constexpr DWORD kValueSize = 512;

// On the maker's device web service.
struct TBuiltInAddress {
  const wchar_t* key;
  const wchar_t* path;
};
constexpr TBuiltInAddress kBuiltInAddresses[] = {
    {L"isok_addr", L"/api/isok"},
    {L"auth_addr", L"/api/auth"},
    {L"config_addr", L"/api/v1/client/config/xml"},
};

// Empty when the deployment names no device host: nothing may be sent to a made-up one.
CStringW GetBuiltInAddress(const wchar_t* path) {
  const auto host = GetServiceHost("device");
  return host ? FormatText(L"https://%s%s", Utf8ToWide(*host), path) : CStringW();
}

}  // namespace

CStringW GetConfigValue(const CStringW& key, const CStringW& callersDefault) {
  CStringW defaultValue = callersDefault;
  for (const auto& [builtInKey, path] : kBuiltInAddresses) {
    if (key == builtInKey) defaultValue = GetBuiltInAddress(path);
  }
  if (!PathFileExistsW(kOverrideFile)) return defaultValue;

  // One more character tells a value that fits from one that was cut, whether or not the last error says so.
  SetLastError(ERROR_SUCCESS);
  wchar_t value[kValueSize + 1] = {};
  const DWORD length = GetPrivateProfileStringW(kOverrideSection, key, L"", value, kValueSize + 1, kOverrideFile);
  if (GetLastError() == ERROR_MORE_DATA || length >= kValueSize || length == 0) return defaultValue;
  return value;
}
