// The DLL's entry, which the loader calls in place of the C runtime's (see CMakeLists.txt).
//
// The C runtime runs the static destructors after DllMain, and they still use thread-specific values,
// so only what comes after the runtime's own entry can give those back.

#include <windows.h>

#include "plugin/ThreadRuntime.h"

extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, void* reserved);

extern "C" BOOL WINAPI SurveyorDllEntry(HANDLE module, DWORD reason, void* reserved) {
  const BOOL result = DllMainCRTStartup(module, reason, reserved);
  if (reason == DLL_THREAD_DETACH) ReleaseThreadValues();
  // Null for FreeLibrary. When the process ends, the other threads are gone and nothing needs giving back.
  if (reason == DLL_PROCESS_DETACH && !reserved) ReleaseThreadKeys();
  return result;
}
