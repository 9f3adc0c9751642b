#include "asynchttp/async/LibThread.h"

#include "Platform/ScopeExit.h"

namespace tdwutil {

namespace {

constexpr char kThreadName[] = "LibThread";

// The record that a debugger reads from the exception below.
constexpr DWORD kSetThreadNameException = 0x406D1388;
struct TThreadNameInfo {
  DWORD type;  // Always 0x1000.
  const char* name;
  DWORD threadId;  // -1: the calling thread.
  DWORD flags;
};

LONG CALLBACK SwallowThreadName(EXCEPTION_POINTERS* exception) {
  return exception->ExceptionRecord->ExceptionCode == kSetThreadNameException ? EXCEPTION_CONTINUE_EXECUTION
                                                                              : EXCEPTION_CONTINUE_SEARCH;
}

// Shows the name in a debugger that is attached now. GCC has no __try, so a handler that runs after the
// debugger has had its look lets the thread go on.
void SetThreadName(const char* name) {
  void* const handler = AddVectoredExceptionHandler(1, SwallowThreadName);
  if (!handler) return;
  const CScopeExit remove([handler] { RemoveVectoredExceptionHandler(handler); });
  const TThreadNameInfo info{0x1000, name, static_cast<DWORD>(-1), 0};
  RaiseException(kSetThreadNameException, 0, sizeof(info) / sizeof(ULONG_PTR),
                 reinterpret_cast<const ULONG_PTR*>(&info));
}

}  // namespace

CLibThread::CLibThread(std::unique_ptr<IAsyncFuncCall> call) : m_call(std::move(call)) {}

// The call goes only once the thread is done with it.
CLibThread::~CLibThread() {
  if (JoinsOnDestroy()) Stop();
}

void CLibThread::Run() noexcept {
  try {
    SetThreadName(kThreadName);
    if (m_call) m_call->Invoke();
  } catch (...) {
    // A worker that nobody joins has nobody to tell.
  }
}

bool StartAsyncCall(std::unique_ptr<IAsyncFuncCall> call) {
  auto thread = std::make_unique<CLibThread>(std::move(call));
  thread->SetAutoDelete(true);
  if (!thread->Start(THREAD_PRIORITY_NORMAL)) return false;
  static_cast<void>(thread.release());  // It is the thread's own now.
  return true;
}

}  // namespace tdwutil
