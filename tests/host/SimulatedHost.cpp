// SurveyHost on a simulated machine: SimulatedHost MACHINE.json [SurveyHost's arguments]. The built DLL
// is loaded as it is, and the machine answers its calls to the hardware.
#include <exception>

#include "Common/system/ModulePath.h"
#include "Common/text/Convert.h"
#include "host/Console.h"
#include "host/SurveyHost.h"
#include "tests/support/SimulatedMachine.h"

int wmain(int count, wchar_t** arguments) {
  if (count < 2) {
    PrintError(L"usage: SimulatedHost MACHINE.json [COMMAND] [--json] [--async]\n");
    return kExitBadArguments;
  }
  const CStringW plugin = GetExeFolder() + L"..\\stage\\Plugins\\DeviceSurveyor.dll";
  // Declared first, so that the DLL is freed only after the machine has given its imports back.
  CModuleHandle module;
  try {
    const auto machine = CSimulatedMachine::FromFile(arguments[1]);
    module.Reset(LoadLibraryW(plugin));
    if (module) machine->Attach(module.Get());
    return RunSurveyHost(plugin, {arguments + 2, arguments + count});
  } catch (const std::exception& error) {
    PrintError(L"SimulatedHost: " + Utf8ToWide(error.what()) + L"\n");
    return kExitBadArguments;
  }
}
