#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>

#include "tests/support/HeapChecks.h"
#include "tests/support/StartedThreads.h"

int main(int count, char** arguments) {
  // The tests write c:\config.ini and the suite's registry keys: never on a machine that matters.
  if (!std::getenv("SURVEYOR_TEST_POOL")) {
    std::fputs("Run the tests through scripts/test.\n", stderr);
    return EXIT_FAILURE;
  }
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) RegDeleteTreeW(root, L"Software\\Ostrel");
  RegDeleteTreeW(
      HKEY_LOCAL_MACHINE,
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{3E7F0C21-9B4D-4A6E-8C15-F02D9B7A6C43}_is1");

  testing::InitGoogleMock(&count, arguments);
  int result = RUN_ALL_TESTS();
  if (!HeapsAreWhole()) {
    std::fputs("A heap is damaged: a block was written past its end or after it was freed.\n", stderr);
    result = EXIT_FAILURE;
  }

  // Worker threads that a test started may still be running, and may hold a lock of the C runtime or
  // of the heap. Ending them in the middle and then running the modules' clean-up, as ExitProcess does,
  // can deadlock or crash after the last test passed; so the process ends here, once its output is out.
  std::fflush(nullptr);
  // Wine may also crash a process that ends while one of its threads is still starting.
  WaitForThreadsToStart();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
