#include "Common/system/Processes.h"

#include <windows.h>

#include <shellapi.h>
#include <shlwapi.h>

#include <array>
#include <cwchar>

#include "Platform/Handle.h"

namespace {

bool RunAndWait(SHELLEXECUTEINFOW& run, bool wait, DWORD* exitCode = nullptr) {
  run.cbSize = sizeof(run);
  // A library inside another's process shows no error box of its own: the caller hears of it.
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  const bool started = ShellExecuteExW(&run);
  const CHandle process(run.hProcess);
  if (started && wait && process) {
    WaitForSingleObject(process.Get(), INFINITE);
    if (exitCode) GetExitCodeProcess(process.Get(), exitCode);
  }
  return started;
}

}  // namespace

bool ShellExecuteWait(const wchar_t* program, const wchar_t* parameters, bool wait) {
  if (!program || !*program) return false;
  std::array<wchar_t, MAX_PATH> folder{};
  const wchar_t* directory = nullptr;
  if (PathFileExistsW(program) && std::wcslen(program) < folder.size()) {
    std::wcscpy(folder.data(), program);
    if (PathRemoveFileSpecW(folder.data())) directory = folder.data();
  }

  SHELLEXECUTEINFOW run{};
  run.lpFile = program;
  run.lpParameters = parameters;
  run.lpDirectory = directory;
  run.nShow = SW_SHOWNORMAL;
  return RunAndWait(run, wait);
}

bool RunElevatedAndWait(const std::wstring& program, const std::wstring& parameters) {
  unsigned long ignored = 0;
  return RunElevatedAndWait(program, parameters, ignored);
}

bool RunElevatedAndWait(const std::wstring& program, const std::wstring& parameters, unsigned long& exitCode) {
  SHELLEXECUTEINFOW run{};
  run.lpVerb = L"runas";
  run.lpFile = program.c_str();
  run.lpParameters = parameters.c_str();
  run.nShow = SW_HIDE;
  return RunAndWait(run, true, &exitCode);
}
