// A helper program of the suite: MarkerWriter FILE [MILLISECONDS] writes FILE, relative to its working
// folder, as the last thing it does, after running for that long.

#include <windows.h>

#include <cwchar>

int wmain(int count, wchar_t** arguments) {
  if (count < 2) return 2;
  if (count > 2) Sleep(static_cast<DWORD>(std::wcstoul(arguments[2], nullptr, 10)));
  const HANDLE file = CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, "done", 4, &written, nullptr);
  CloseHandle(file);
  return 0;
}
