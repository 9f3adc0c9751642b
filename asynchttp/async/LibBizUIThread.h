#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "asynchttp/async/AsyncFuncCall.h"

// A host that wants results on its UI thread names the thread and the variable that holds its message
// window. Neither is set in this library, so every call runs on the thread that delivers it.
extern std::atomic<DWORD> g_dwUIThreadId;
extern std::atomic<HWND*> g_pUIMessageWindow;

// What the UI thread's window receives: wParam carries the call. The window procedure owns the call
// from then on, whatever it answers: it runs and deletes it, through RunDeliveredCall or by itself.
inline constexpr UINT kUIThreadCallMessage = WM_APP + 1001;

// Runs the call on the UI thread: at once when there is none or when this is it (unless forced),
// otherwise posted, or sent when send is set, to the UI thread's window. A call that does not reach the
// window procedure is freed without running.
void RunOnUIThread(std::unique_ptr<tdwutil::IAsyncFuncCall> call, bool forced, bool send);

// For the UI thread's window procedure: runs and frees the call of a kUIThreadCallMessage, and answers
// 0, as for any message handled; no sender reads it.
LRESULT RunDeliveredCall(WPARAM wParam) noexcept;
