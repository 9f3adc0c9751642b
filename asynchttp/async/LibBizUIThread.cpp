#include "asynchttp/async/LibBizUIThread.h"

#include <algorithm>
#include <iterator>

#include "Common/system/Logger.h"

std::atomic<DWORD> g_dwUIThreadId = 0;
std::atomic<HWND*> g_pUIMessageWindow = nullptr;

namespace {

// What SendMessageW leaves in the last error when the message never reached the window procedure: the
// window was gone before the send or went while the message waited, or the system refused the message,
// as it does across integrity levels.
constexpr DWORD kNotDelivered[] = {ERROR_INVALID_WINDOW_HANDLE, ERROR_ACCESS_DENIED};

// Whether the message reached the window procedure, which from then on owns the call.
bool Deliver(HWND window, WPARAM wParam, bool send) {
  if (!send) return PostMessageW(window, kUIThreadCallMessage, wParam, 0) != FALSE;
  // On the window's own thread the procedure is called directly, the window cannot go in between, and the
  // last error after the send is whatever the call left.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    SendMessageW(window, kUIThreadCallMessage, wParam, 0);
    return true;
  }
  // A send that reaches the procedure leaves the last error as it was; the answer is the procedure's own.
  SetLastError(ERROR_SUCCESS);
  SendMessageW(window, kUIThreadCallMessage, wParam, 0);
  return std::ranges::find(kNotDelivered, GetLastError()) == std::end(kNotDelivered);
}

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

  if (Deliver(window, reinterpret_cast<WPARAM>(call.get()), send)) {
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
  return 0;
}
