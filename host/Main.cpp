/*
 * Runs the host with every argument after the program name.
 */
#include "Common/system/ModulePath.h"
#include "host/SurveyHost.h"

int wmain(int count, wchar_t** arguments) {
  return RunSurveyHost(GetExeFolder() + L"Plugins\\DeviceSurveyor.dll", {arguments + 1, arguments + count});
}
