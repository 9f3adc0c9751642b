#include "Common/system/ModulePath.h"

#include <shlwapi.h>

namespace {

constexpr wchar_t kAddressInThisModule[] = L"";

}  // namespace

CStringW GetModulePath(HMODULE module) {
  wchar_t path[MAX_PATH + 1] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

CStringW GetParentFolder(const CStringW& path) {
  if (path.IsEmpty()) return {};
  CStringW folder = path;
  PathRemoveFileSpecW(folder.GetBuffer(MAX_PATH));
  folder.ReleaseBuffer();
  return folder + L'\\';
}

CStringW GetExePath() {
  static const CStringW path = GetModulePath(nullptr);
  return path;
}

CStringW GetExeFolder() {
  static const CStringW folder = ComputeExeFolder();
  return folder;
}

CStringW ComputeExeFolder() {
  const CStringW path = GetExePath();
  return path.Left(path.ReverseFind(L'\\') + 1);
}

HMODULE GetCurrentModuleHandle() {
  static const HMODULE module = GetCurrentModuleHandleUncached();
  return module;
}

HMODULE GetCurrentModuleHandleUncached() {
  MEMORY_BASIC_INFORMATION memory{};
  if (!VirtualQuery(kAddressInThisModule, &memory, sizeof(memory))) return nullptr;
  return static_cast<HMODULE>(memory.AllocationBase);
}

CStringW GetCurrentModulePath() { return GetModulePath(GetCurrentModuleHandle()); }

CStringW GetCurrentModuleFolder() {
  static const CStringW folder = ComputeCurrentModuleFolder();
  return folder;
}

CStringW ComputeCurrentModuleFolder() { return GetParentFolder(GetCurrentModulePath()); }

CStringW GetCurrentModuleFolderUncached() {
  const CStringW path = GetModulePath(GetCurrentModuleHandleUncached());
  return path.Left(path.ReverseFind(L'\\') + 1);
}

bool IsCurrentModuleNamed(CStringW name) {
  const CStringW path = GetModulePath(GetCurrentModuleHandleUncached()).MakeLower();
  const int position = path.Find(name.MakeLower());
  return position >= 0 && position == path.GetLength() - name.GetLength();
}

CModuleHandle ReferenceCurrentModule() {
  CModuleHandle module;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, kAddressInThisModule, module.Put());
  return module;
}
