#include "Common/suite/ClientEnvironment.h"

#include <lm.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "Common/suite/ConfigValue.h"
#include "Common/suite/SuiteKeys.h"
#include "Common/system/CachedText.h"
#include "Common/system/FileVersion.h"
#include "Common/system/Files.h"
#include "Common/system/Folders.h"
#include "Common/system/ModulePath.h"
#include "Common/system/Processes.h"
#include "Common/system/Registry.h"
#include "Platform/Handle.h"
#include "Platform/ScopeExit.h"

namespace {

constexpr wchar_t kSuiteDataFolder[] = L"\\Ostrel\\sitehaven\\";
constexpr wchar_t kInstallFile[] = L"data32.cfg";
constexpr wchar_t kArchiver[] = L"packrun.exe";
constexpr int kUserNameSize = 50;

void FreeNetBuffer(void* buffer) { NetApiBufferFree(buffer); }
using CNetBuffer = CUniqueHandle<TNullHandleTraits<void*, FreeNetBuffer>>;

}  // namespace

CRITICAL_SECTION* GetIdentityLock() {
  static struct TIdentityLock {
    TIdentityLock() { InitializeCriticalSection(&section); }
    ~TIdentityLock() { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
  } lock;
  return &lock.section;
}

CStringW GetClientVersion() {
  static CCachedText version;
  return version.Get([] {
    CStringW installed;
    if (RegReadHklmString(kSuiteUninstallKey, L"DisplayVersion", false, installed)) return installed;
    return FormatVersion(GetExeFileVersion());
  });
}

CStringW GetInstallPath() {
  CStringW path;
  RegReadHklmString(L"Software\\Ostrel\\Tidewatch", L"OstrelInstallPath", false, path);
  return path;
}

CStringW GetProgramDataFolder() {
  static CStringW folder;
  EnterCriticalSection(GetIdentityLock());
  const CScopeExit leave([] { LeaveCriticalSection(GetIdentityLock()); });
  if (folder.IsEmpty()) {
    CStringW base = GetShellFolder(CSIDL_COMMON_APPDATA);
    if (base.IsEmpty()) base = GetShellFolder(CSIDL_LOCAL_APPDATA);
    folder = base + kSuiteDataFolder;
    if (!PathIsDirectoryW(folder)) SHCreateDirectoryExW(nullptr, folder, nullptr);
  }
  return folder;
}

CStringW GetData32CfgFolder() {
  static const bool isShimModule = IsCurrentModuleNamed(L"ShimModule.dll");
  return isShimModule ? GetCurrentModuleFolderUncached() : GetExeFolder();
}

CStringW ReadData32CfgValue(const CStringW& key) {
  if (key.IsEmpty()) return {};
  CStringW path = GetData32CfgFolder() + kInstallFile;
  if (!FileExists(path)) {
    path = GetInstallPath() + kInstallFile;
    if (!FileExists(path)) return {};
  }

  const CStringW text = ReadTextFile(path, kTextDetect);
  const int found = text.Find(key + L":");
  if (found < 0) return {};
  const int start = found + key.GetLength() + 1;
  const int end = text.Find(L"\r\n", start);
  return text.Mid(start, (end < 0 ? text.GetLength() : end) - start).Trim();
}

CStringW GetChannel() {
  static CStringW channel;
  EnterCriticalSection(GetIdentityLock());
  const CScopeExit leave([] { LeaveCriticalSection(GetIdentityLock()); });
  if (channel.IsEmpty()) channel = ReadData32CfgValue(L"channel");
  return channel;
}

CStringW GetWindowsAccountName() {
  if (GetConfigValue(L"disablemicrosoftaccount", L"") == L"1") return {};
  wchar_t name[kUserNameSize] = {};
  if (!GetWorkstationUserName(name)) return {};
  return CStringW(name).MakeLower();
}

bool GetWorkstationUserName(wchar_t* buffer) {
  CNetBuffer information;
  if (NetWkstaUserGetInfo(nullptr, 1, reinterpret_cast<BYTE**>(information.Put())) != NERR_Success || !information) {
    return false;
  }
  const wchar_t* user = static_cast<const WKSTA_USER_INFO_1*>(information.Get())->wkui1_username;
  if (!user) return false;
  if (buffer) lstrcpynW(buffer, user, kUserNameSize);
  return wcschr(user, L'@') != nullptr;
}

bool IsVelariumEnabled() {
  CStringW enabled;
  return RegReadHklmStringEx(L"SOFTWARE\\Ostrel\\Velarium\\", L"EnableVelarium", KEY_WOW64_64KEY, enabled) &&
         enabled.EqualsNoCase(L"1");
}

bool IsTopSpeedMode() {
  DWORD mode = 0;
  return RegReadHkcuDword(L"SOFTWARE\\Ostrel\\TideWatch\\Configs", L"topspeedmode", true, mode) && mode == 1;
}

int ZipFolder(CStringW folder, CStringW zipPath) {
  CStringW archiver = GetExeFolder() + kArchiver;
  if (!FileExists(archiver)) {
    // Without an install path the name alone would be looked for in the current folder.
    const CStringW installPath = GetInstallPath();
    if (installPath.IsEmpty()) return 0;
    archiver = installPath + kArchiver;
    if (!FileExists(archiver)) return 0;
  }

  // Each path stays inside its quotes: a quote would end them, and a final backslash would escape the
  // closing one.
  if (folder.Contains(L"\"") || zipPath.Contains(L"\"")) return 0;
  folder.TrimRight(L'\\');
  zipPath.TrimRight(L'\\');
  const CStringW parameters = FormatText(L"a -tzip \"%s\" \"%s\" -r -y", zipPath, folder);

  unsigned long exitCode = ERROR_PROCESS_ABORTED;
  if (!RunElevatedAndWait(archiver.GetString(), parameters.GetString(), exitCode)) return 0;
  return exitCode == 0 && FileExists(zipPath);
}
