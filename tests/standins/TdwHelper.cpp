// Stands in for the suite's helper program. With "--gethardwareinfo=gpu" it writes each adapter's video
// memory, in bytes, under HKCU\SOFTWARE\Ostrel\TideWatch\GPU, from TdwHelper.json beside it:
//   {"gpu": {"VEN_10DE&DEV_1F9F": 8589934592}, "ranEvent": "name"}
// and then sets the named event, when there is one, so that a test knows that it has run.

#include <windows.h>

#include <cwchar>

#include "Common/text/Convert.h"
#include "StandInConfig.h"

int wmain(int count, wchar_t** arguments) {
  if (count < 2 || std::wcscmp(arguments[1], L"--gethardwareinfo=gpu") != 0) return 2;
  const CJsonView config = ReadStandInConfig();
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Ostrel\\TideWatch\\GPU", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  for (const std::string& name : config["gpu"].MemberNames()) {
    const uint64_t bytes = static_cast<uint64_t>(config["gpu"][name].Int64().value_or(0));
    RegSetValueExW(key, Utf8ToWide(name), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&bytes), sizeof(bytes));
  }
  RegCloseKey(key);
  if (const auto name = config["ranEvent"].WideText()) {
    if (const HANDLE ran = OpenEventW(EVENT_MODIFY_STATE, FALSE, *name)) {
      SetEvent(ran);
      CloseHandle(ran);
    }
  }
  return 0;
}
