#pragma once

#include <windows.h>

#include "Platform/CStringW.h"
#include "Platform/Handle.h"

// "The current module" is the one that holds this code. Folders end in a backslash.

// The null module is the executable. Windows cuts a path at MAX_PATH.
CStringW GetModulePath(HMODULE module);
CStringW GetParentFolder(const CStringW& path);

CStringW GetExePath();
CStringW GetExeFolder();
CStringW ComputeExeFolder();

HMODULE GetCurrentModuleHandle();
CStringW GetCurrentModulePath();
CStringW GetCurrentModuleFolder();
CStringW ComputeCurrentModuleFolder();

// Asked anew on every call. The folder is the path cut after its last backslash, which for a module at
// the root of a drive gives "C:\" where the cached form gives "C:\\".
HMODULE GetCurrentModuleHandleUncached();
CStringW GetCurrentModuleFolderUncached();

// Whether the first occurrence of the name in the module's path ends that path, ignoring case.
bool IsCurrentModuleNamed(CStringW name);

// A reference that keeps the current module loaded. A worker thread holds one while it runs, and gives
// it up through FreeLibraryAndExitThread, so that a host may free the DLL at any time.
CModuleHandle ReferenceCurrentModule();
