#include "tests/support/StartedThreads.h"

#include <windows.h>

#include <tlhelp32.h>

#include <memory_resource>
#include <new>
#include <set>

#include "Common/system/CriticalSection.h"
#include "Platform/Handle.h"

namespace {

// Long enough for any start; a thread that Windows starts without notifying the modules never counts.
constexpr DWORD kStartWaitMs = 10'000;

// A heap of the record's own. The record keeps every thread that ever started, which a count of the C
// runtime's blocks in use would take for a leak of the code under test.
class CRecordHeap final : public std::pmr::memory_resource {
  void* do_allocate(size_t bytes, size_t /*alignment: the heap's is that of any type*/) override {
    void* const block = HeapAlloc(m_heap, 0, bytes);
    if (!block) throw std::bad_alloc();
    return block;
  }
  void do_deallocate(void* block, size_t /*bytes*/, size_t /*alignment*/) override { HeapFree(m_heap, 0, block); }
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  // Lives as long as the process, as the record does.
  HANDLE m_heap = HeapCreate(0, 0, 0);
};

struct TStartedThreads {
  CCriticalSection lock;
  CRecordHeap heap;
  std::pmr::set<DWORD> ids{&heap};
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
