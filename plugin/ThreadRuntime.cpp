// Run-once objects and thread-specific values for the compiler's own runtime, on Windows' primitives.
//
// The C++ runtime and the unwinder ask the threads library for these two services on whatever thread
// calls into the DLL: the loader's thread at load, the host's threads on each request, at unload again.
// The threads library answers each first call on a thread with a record of its own for that thread (a
// duplicate of the thread's handle and an event) that only the thread's exit takes back, and its first
// thread-specific key with two semaphores of its key lock and a TLS index that nothing ever takes back.
// A DLL that a host loads and unloads while its threads live on would leave all of them behind each time.
// The link sends the runtime's calls here instead (see CMakeLists.txt): a run-once object becomes an
// INIT_ONCE, which needs no handle, and each key its own TLS index, which the DLL frees at unload.

#include "plugin/ThreadRuntime.h"

#include <windows.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

struct TKey {
  DWORD index = TLS_OUT_OF_INDEXES;
  void (*destructor)(void*) = nullptr;
};

// The runtime creates one key, for its thread-local variables; a few more leave room.
TKey g_keys[4];
SRWLOCK g_keysLock = SRWLOCK_INIT;

static_assert(sizeof(pthread_once_t) == sizeof(INIT_ONCE), "a run-once object is used as an INIT_ONCE");
static_assert(sizeof(pthread_key_t) == sizeof(DWORD), "a key is a TLS index");

BOOL CALLBACK RunOnce(INIT_ONCE*, void* function, void**) {
  reinterpret_cast<void (*)()>(function)();
  return TRUE;
}

// TlsGetValue and TlsSetValue clear the last error, which the runtime's callers may be about to read.
class CKeepLastError {
 public:
  CKeepLastError() : m_error(GetLastError()) {}
  ~CKeepLastError() { SetLastError(m_error); }
  CKeepLastError(const CKeepLastError&) = delete;
  CKeepLastError& operator=(const CKeepLastError&) = delete;

 private:
  DWORD m_error;
};

}  // namespace

// Both start as zero: PTHREAD_ONCE_INIT is INIT_ONCE_STATIC_INIT.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker gives the replacement.
extern "C" int __wrap_pthread_once(pthread_once_t* once, void (*function)()) {
  InitOnceExecuteOnce(reinterpret_cast<INIT_ONCE*>(once), RunOnce, reinterpret_cast<void*>(function), nullptr);
  return 0;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  AcquireSRWLockExclusive(&g_keysLock);
  int result = EAGAIN;
  for (TKey& slot : g_keys) {
    if (slot.index != TLS_OUT_OF_INDEXES) continue;
    slot.index = TlsAlloc();
    if (slot.index != TLS_OUT_OF_INDEXES) {
      slot.destructor = destructor;
      *key = slot.index;
      result = 0;
    }
    break;
  }
  ReleaseSRWLockExclusive(&g_keysLock);
  return result;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_pthread_key_delete(pthread_key_t key) {
  AcquireSRWLockExclusive(&g_keysLock);
  int result = EINVAL;
  for (TKey& slot : g_keys) {
    if (slot.index != key) continue;
    TlsFree(slot.index);
    slot = {};
    result = 0;
  }
  ReleaseSRWLockExclusive(&g_keysLock);
  return result;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void* __wrap_pthread_getspecific(pthread_key_t key) {
  const CKeepLastError keep;
  return TlsGetValue(key);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap_pthread_setspecific(pthread_key_t key, const void* value) {
  const CKeepLastError keep;
  return TlsSetValue(key, const_cast<void*>(value)) ? 0 : EINVAL;
}

// As a POSIX thread's exit does: each value that is set is cleared and handed to its key's destructor,
// again while destructors set new values, a few rounds at most.
void ReleaseThreadValues() {
  const CKeepLastError keep;
  AcquireSRWLockShared(&g_keysLock);
  TKey keys[std::size(g_keys)];
  std::copy(std::begin(g_keys), std::end(g_keys), keys);
  ReleaseSRWLockShared(&g_keysLock);

  for (int round = 0; round < 4; ++round) {
    bool released = false;
    for (const TKey& key : keys) {
      if (key.index == TLS_OUT_OF_INDEXES) continue;
      void* const value = TlsGetValue(key.index);
      if (!value) continue;
      TlsSetValue(key.index, nullptr);
      if (key.destructor) key.destructor(value);
      released = true;
    }
    if (!released) return;
  }
}

void ReleaseThreadKeys() {
  ReleaseThreadValues();
  AcquireSRWLockExclusive(&g_keysLock);
  for (TKey& slot : g_keys) {
    if (slot.index != TLS_OUT_OF_INDEXES) TlsFree(slot.index);
    slot = {};
  }
  ReleaseSRWLockExclusive(&g_keysLock);
}
