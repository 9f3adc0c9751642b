// The DLL's entry, which the loader calls in place of the C runtime's (see CMakeLists.txt).
//
// The C runtime runs the static destructors after DllMain, and they still use thread-specific values
// and may still throw, so only what comes after the runtime's own entry can give those back.

#include <windows.h>

#include "Common/system/Unload.h"
#include "plugin/ThreadRuntime.h"

extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, void* reserved);

// The C++ runtime's reserve for exceptions thrown when the heap is exhausted: some 18 KB, taken at load
// and never given back, since the runtime expects to end with the process.
// NOLINTBEGIN(bugprone-reserved-identifier): the runtime's own name, which no header declares.
namespace __gnu_cxx {
void __freeres();
}  // namespace __gnu_cxx
// NOLINTEND(bugprone-reserved-identifier)

extern "C" BOOL WINAPI SurveyorDllEntry(HANDLE module, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_DETACH && !reserved) g_bUnloading = true;
  const BOOL result = DllMainCRTStartup(module, reason, reserved);
  if (reason == DLL_THREAD_DETACH) ReleaseThreadValues();
  // Null for FreeLibrary. When the process ends, the other threads are gone and nothing needs giving back.
  if (reason == DLL_PROCESS_DETACH && !reserved) {
    ReleaseThreadKeys();
    __gnu_cxx::__freeres();
  }
  return result;
}
