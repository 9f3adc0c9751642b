#include "Common/suite/ShimModule.h"

#include <shlwapi.h>

#include <iterator>

#include "Common/suite/SuiteKeys.h"
#include "Common/suite/TrustedSigners.h"
#include "Common/system/DigitalCertifyTrust.h"
#include "Common/system/ModulePath.h"
#include "Common/system/OverrideFile.h"
#include "Common/system/Registry.h"

namespace {

constexpr wchar_t kShimModuleName[] = L"ShimModule.dll";
// Support staff set it to 3 to load a wrapper DLL that is not signed.
constexpr wchar_t kSignatureCheckKey[] = L"CheckDigitalCertify";
constexpr int kSignatureCheckSettingLength = 64;
constexpr int kLocalTokenSize = 1024;

}  // namespace

std::string TShimModule::GetLocalToken() const {
  const auto getToken = FindExport<decltype(::GetLocalToken)>(module, "GetLocalToken");
  if (!getToken) return {};
  char buffer[kLocalTokenSize] = {};
  getToken(buffer, kLocalTokenSize);
  return std::string(buffer, strnlen(buffer, kLocalTokenSize));
}

const TShimModule& GetShimModule() {
  static const TShimModule shim = LoadShimModule();
  return shim;
}

TShimModule LoadShimModule() {
  TShimModule shim;
  shim.module = LoadShimModuleLibrary();
  if (shim.module) shim.plugin = PluginLoader::CPlugin::Create(shim.module);
  return shim;
}

HMODULE LoadShimModuleLibrary() {
  // The host loaded it and vouches for it.
  if (const HMODULE loaded = GetModuleHandleW(kShimModuleName)) return loaded;

  CStringW path;
  if (!FindShimModulePath(path) || !CheckModuleSigner(path)) return nullptr;
  return LoadLibraryW(path);
}

bool FindShimModulePath(CStringW& path) {
  path = GetExeFolder() + kShimModuleName;
  if (PathFileExistsW(path)) return true;
  path = GetCurrentModuleFolder() + kShimModuleName;
  if (PathFileExistsW(path)) return true;

  // The installer writes the location with its final backslash.
  const CStringW installLocation = GetSuiteInstallLocation();
  if (installLocation.IsEmpty()) return false;
  path = installLocation + kShimModuleName;
  return PathFileExistsW(path);
}

CStringW GetSuiteInstallLocation() {
  std::wstring location;
  if (!ReadHklmString(kSuiteUninstallKey, L"InstallLocation", KEY_READ | KEY_WOW64_32KEY, location)) return {};
  return CStringW(location);
}

bool CheckModuleSigner(const wchar_t* path) {
  static const bool checkTurnedOff = ReadSignatureCheckSetting() == L"3";
  if (checkTurnedOff) return true;

  std::vector<CStringW> names;
  if (!GetFileSignerNames(path, names) || !sigverify_check(path)) return false;
  for (const CStringW& name : names) {
    if (HasTrustedSignerWord(name)) return true;
  }
  return false;
}

CStringW ReadSignatureCheckSetting() {
  wchar_t value[kSignatureCheckSettingLength + 1] = {};
  GetPrivateProfileStringW(kOverrideSection, kSignatureCheckKey, L"", value, std::size(value), kOverrideFile);
  return value;
}

bool GetFileSignerNames(const wchar_t* path, std::vector<CStringW>& names) {
  CStringW name;
  if (!GetEmbeddedSignerName(path, name)) return false;
  names.push_back(name);
  return true;
}

std::string GetShimLocalToken() { return GetShimModule().GetLocalToken(); }
