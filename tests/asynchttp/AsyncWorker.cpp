// A module that leaves a deferred call waiting on a worker thread, for a test to free the module under it.

#include <windows.h>

#include "asynchttp/async/LibThread.h"

namespace {

struct TWaitingCall {
  void Run() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), thread, SYNCHRONIZE, FALSE, 0);
    SetEvent(started);
    WaitForSingleObject(release, INFINITE);
  }

  HANDLE started = nullptr;
  HANDLE release = nullptr;
  HANDLE* thread = nullptr;
};

TWaitingCall g_call;

}  // namespace

// Answers whether the worker started. It duplicates its own thread's handle into *thread.
extern "C" __declspec(dllexport) bool StartWaitingCall(HANDLE started, HANDLE release, HANDLE* thread) {
  g_call = {started, release, thread};
  return tdwutil::StartAsyncCall(tdwutil::MakeAsyncMemFun(&g_call, &TWaitingCall::Run));
}
