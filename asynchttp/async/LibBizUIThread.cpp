#include "asynchttp/async/LibBizUIThread.h"

#include "Common/system/Logger.h"

std::atomic<DWORD> g_dwUIThreadId = 0;
std::atomic<HWND*> g_pUIMessageWindow = nullptr;

namespace {

constexpr LRESULT kCallTaken = 1;

}  // namespace

void RunOnUIThread(std::unique_ptr<tdwutil::IAsyncFuncCall> call, bool forced, bool send) {
  if (!call) return;
  const DWORD uiThread = g_dwUIThreadId;
  if (uiThread == 0) {
    call->Invoke();
    return;
  }
  HWND* const windowVariable = g_pUIMessageWindow;
  const HWND window = windowVariable ? *windowVariable : nullptr;
  if (!window || !IsWindow(window)) {
    LOG_ERROR(L"消息窗口已经关闭，不再回调");
    return;
  }
  if (GetCurrentThreadId() == uiThread && !forced) {
    call->Invoke();
    return;
  }

  const WPARAM wParam = reinterpret_cast<WPARAM>(call.get());
  const bool taken = send ? SendMessageW(window, kUIThreadCallMessage, wParam, 0) == kCallTaken
                          : PostMessageW(window, kUIThreadCallMessage, wParam, 0) != FALSE;
  if (taken) {
    static_cast<void>(call.release());  // The window procedure frees it.
    return;
  }
  LOG_ERROR(L"could not hand the call to the UI thread, error:%d", static_cast<int>(GetLastError()));
}

LRESULT RunDeliveredCall(WPARAM wParam) noexcept {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a window message carries the call's address in wParam.
  const std::unique_ptr<tdwutil::IAsyncFuncCall> call(reinterpret_cast<tdwutil::IAsyncFuncCall*>(wParam));
  try {
    if (call) call->Invoke();
  } catch (...) {
    // No exception may pass through the system's frames of a window procedure.
  }
  return kCallTaken;
}
