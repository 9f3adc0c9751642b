#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/suite/PluginLoader.h"
#include "Platform/CStringW.h"
#include "Platform/Handle.h"

// The suite's wrapper DLL, found, checked and loaded once per process, on the first call, and never freed.
// A DLL that is missing, refused or fails to load leaves the module null: every export is then missing.
struct TShimModule {
  HMODULE module = nullptr;
  std::unique_ptr<PluginLoader::CPlugin> plugin;  // Null unless the four plug-in exports are there.

  // Empty when the export is missing.
  std::string GetLocalToken() const;
};

const TShimModule& GetShimModule();
TShimModule LoadShimModule();
HMODULE LoadShimModuleLibrary();

// Looks beside the host executable, then beside this module, then in the suite's install folder.
bool FindShimModulePath(CStringW& path);
CStringW GetSuiteInstallLocation();

// Whether the DLL may be loaded: its signature verifies and names the maker or a partner, unless the
// override file turns the check off.
bool CheckModuleSigner(const wchar_t* path);
CStringW ReadSignatureCheckSetting();
bool GetFileSignerNames(const wchar_t* path, std::vector<CStringW>& names);

std::string GetShimLocalToken();

// An export of the wrapper DLL, looked up at the moment of the call: SHIM_EXPORT(SM_GetAppName), null
// when the DLL or the export is missing.
#define SHIM_EXPORT(name) FindExport<decltype(name)>(GetShimModule().module, #name)
