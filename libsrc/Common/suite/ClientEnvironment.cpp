#include "Common/suite/ClientEnvironment.h"

#include <lm.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "Common/suite/ConfigValue.h"
#include "Common/system/ModulePath.h"
#include "Platform/Handle.h"
#include "Platform/ScopeExit.h"

namespace {

constexpr wchar_t kSuiteDataFolder[] = L"\\Ostrel\\sitehaven\\";
constexpr int kUserNameSize = 50;

void FreeNetBuffer(void* buffer) { NetApiBufferFree(buffer); }
using CNetBuffer = CUniqueHandle<TNullHandleTraits<void*, FreeNetBuffer>>;

CStringW GetSpecialFolder(int folder) {
  wchar_t path[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, path, folder, FALSE);
  return path;
}

}  // namespace

CRITICAL_SECTION* GetIdentityLock() {
  static struct TIdentityLock {
    TIdentityLock() { InitializeCriticalSection(&section); }
    ~TIdentityLock() { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
  } lock;
  return &lock.section;
}

CStringW GetProgramDataFolder() {
  static CStringW folder;
  EnterCriticalSection(GetIdentityLock());
  const CScopeExit leave([] { LeaveCriticalSection(GetIdentityLock()); });
  if (folder.IsEmpty()) {
    CStringW base = GetSpecialFolder(CSIDL_COMMON_APPDATA);
    if (base.IsEmpty()) base = GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    folder = base + kSuiteDataFolder;
    if (!PathIsDirectoryW(folder)) SHCreateDirectoryExW(nullptr, folder, nullptr);
  }
  return folder;
}

CStringW GetData32CfgFolder() {
  static const bool isShimModule = IsCurrentModuleNamed(L"ShimModule.dll");
  return isShimModule ? GetCurrentModuleFolder() : GetExeFolder();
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
