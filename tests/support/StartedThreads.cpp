#include "tests/support/StartedThreads.h"

#include <windows.h>

#include <tlhelp32.h>

#include <set>

#include "Common/system/CriticalSection.h"
#include "Platform/Handle.h"

namespace {

// Long enough for any start; a thread that Windows starts without notifying the modules never counts.
constexpr DWORD kStartWaitMs = 10'000;

struct TStartedThreads {
  CCriticalSection lock;
  std::set<DWORD> ids;
  CHandle started{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

TStartedThreads& Started() {
  static TStartedThreads threads;
  return threads;
}

// A thread has started once it notifies the modules, which it does before it runs its own code.
void NTAPI OnThreadNotification(void* /*module*/, DWORD reason, void* /*reserved*/) {
  if (reason != DLL_THREAD_ATTACH) return;
  TStartedThreads& threads = Started();
  {
    const CScopedLock lock(threads.lock);
    threads.ids.insert(GetCurrentThreadId());
  }
  SetEvent(threads.started.Get());
}

bool HaveAllStarted() {
  const CFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return true;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  TStartedThreads& threads = Started();
  const CScopedLock lock(threads.lock);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self &&
        !threads.ids.contains(entry.th32ThreadID)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The loader calls the callbacks of this section, the executable's TLS callbacks, for every thread.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK g_onThreadNotification =
    OnThreadNotification;

void WaitForThreadsToStart() {
  while (!HaveAllStarted()) {
    if (WaitForSingleObject(Started().started.Get(), kStartWaitMs) != WAIT_OBJECT_0) return;
  }
}
