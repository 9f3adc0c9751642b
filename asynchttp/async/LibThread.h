#pragma once

#include <windows.h>

#include <process.h>

#include <atomic>
#include <memory>
#include <utility>

#include "Common/system/ModulePath.h"
#include "Platform/Handle.h"
#include "asynchttp/async/AsyncFuncCall.h"

namespace tdwutil {

// Asked to stop by a flag that the thread's work reads.
class CThreadStopAtBool {
 public:
  bool IsStopping() const noexcept { return m_stop; }

 protected:
  void SetStopping(bool stop) noexcept { m_stop = stop; }

 private:
  std::atomic<bool> m_stop = false;
};

// A thread that runs TDerived::Run. While it runs it holds a reference on this module, which it gives up
// as it leaves, so a host may free the DLL under it.
//
// A self-deleting thread object is its own from the moment the thread is resumed: then nobody, Start
// included, may touch it.
template <typename TDerived, typename TStopPolicy = CThreadStopAtBool>
class CThreadImpl : public TStopPolicy {
 public:
  CThreadImpl() = default;
  CThreadImpl(const CThreadImpl&) = delete;
  CThreadImpl& operator=(const CThreadImpl&) = delete;
  virtual ~CThreadImpl() = default;

  void SetAutoDelete(bool autoDelete) noexcept { m_autoDelete = autoDelete; }
  void SetJoinOnDestroy(bool join) noexcept { m_joinOnDestroy = join; }

  // Whether the thread runs. A priority of THREAD_PRIORITY_NORMAL leaves the thread's as it is.
  bool Start(int priority);
  // Asks the thread to stop and, unless called on it, waits for it without a time limit.
  void Stop();

 protected:
  bool JoinsOnDestroy() const noexcept { return m_joinOnDestroy; }

 private:
  static unsigned __stdcall ThreadStart(void* parameter);
  void Abandon();

  CHandle m_thread;
  DWORD m_threadId = 0;
  bool m_suspended = false;
  bool m_autoDelete = false;
  bool m_joinOnDestroy = true;
  CModuleHandle m_module;  // Taken by the thread as it starts.
};

// The worker that runs one deferred call and, when it deletes itself, the call with it.
class CLibThread final : public CThreadImpl<CLibThread> {
 public:
  explicit CLibThread(std::unique_ptr<IAsyncFuncCall> call);
  ~CLibThread() override;

  // The thread's body. Whatever the call throws ends here.
  void Run() noexcept;

 private:
  std::unique_ptr<IAsyncFuncCall> m_call;
};

// Runs the call on a new thread that deletes itself and the call when the call returns. When no thread
// can be started, the call is freed unrun and the answer is false.
bool StartAsyncCall(std::unique_ptr<IAsyncFuncCall> call);

template <typename TDerived, typename TStopPolicy>
bool CThreadImpl<TDerived, TStopPolicy>::Start(int priority) {
  this->SetStopping(false);
  m_module = ReferenceCurrentModule();
  if (!m_module) return false;
  unsigned threadId = 0;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands the thread's handle over as a number.
  m_thread.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadStart, this, CREATE_SUSPENDED, &threadId)));
  if (!m_thread) {
    m_module.Reset();
    return false;
  }
  m_threadId = threadId;
  if (priority != THREAD_PRIORITY_NORMAL) SetThreadPriority(m_thread.Get(), priority);

  m_suspended = false;
  if (ResumeThread(m_thread.Get()) != static_cast<DWORD>(-1)) return true;  // Not a member from here on.
  Abandon();
  return false;
}

template <typename TDerived, typename TStopPolicy>
void CThreadImpl<TDerived, TStopPolicy>::Stop() {
  if (!m_thread) return;
  this->SetStopping(true);
  if (std::exchange(m_suspended, false)) ResumeThread(m_thread.Get());
  if (m_threadId != GetCurrentThreadId()) WaitForSingleObject(m_thread.Get(), INFINITE);
  m_thread.Reset();
  m_threadId = 0;
}

template <typename TDerived, typename TStopPolicy>
unsigned __stdcall CThreadImpl<TDerived, TStopPolicy>::ThreadStart(void* parameter) {
  auto* const self = static_cast<TDerived*>(static_cast<CThreadImpl*>(parameter));
  const HMODULE module = self->m_module.Detach();
  const bool selfDeleting = self->m_autoDelete;
  self->Run();
  if (selfDeleting) delete self;
  FreeLibraryAndExitThread(module, 0);
}

// A thread that never ran holds nothing but its stack; it is ended before its object goes.
template <typename TDerived, typename TStopPolicy>
void CThreadImpl<TDerived, TStopPolicy>::Abandon() {
  TerminateThread(m_thread.Get(), 0);
  WaitForSingleObject(m_thread.Get(), INFINITE);
  m_thread.Reset();
  m_threadId = 0;
  m_module.Reset();
}

}  // namespace tdwutil
