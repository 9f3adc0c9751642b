#include <windows.h>

#include <thread>

#include <gmock/gmock.h>

#include "asynchttp/async/LibBizUIThread.h"
#include "tests/asynchttp/async/CallProbe.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A UI thread with a message window whose procedure runs the calls it is handed, as a host's does.
class CUiThread {
 public:
  CUiThread() {
    m_thread = std::jthread([this] { Run(); });
    if (!m_ready.Wait()) throw std::runtime_error("no UI thread");
    g_dwUIThreadId = m_threadId;
    g_pUIMessageWindow = &m_window;
  }
  ~CUiThread() { Close(); }

  DWORD ThreadId() const { return m_threadId; }
  void Close() {
    if (!m_thread.joinable()) return;
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
  }
  // Runs the action on the UI thread, inside its window procedure, and waits for it.
  template <typename Action>
  void RunThere(Action action) {
    std::function<void()> function = action;
    SendMessageW(m_window, kRunThere, reinterpret_cast<WPARAM>(&function), 0);
  }

 private:
  static constexpr UINT kRunThere = WM_APP + 1;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case kUIThreadCallMessage: return RunDeliveredCall(wParam);
      // NOLINTNEXTLINE(performance-no-int-to-ptr): a window message carries its pointer in wParam.
      case kRunThere: (*reinterpret_cast<std::function<void()>*>(wParam))(); return 0;
      case WM_DESTROY: PostQuitMessage(0); return 0;
      default: return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  void Run() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = L"SurveyorTestUi";
    RegisterClassW(&windowClass);
    m_window = CreateWindowExW(0, L"SurveyorTestUi", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    m_threadId = GetCurrentThreadId();
    m_ready.Set();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }

  CTestEvent m_ready;
  HWND m_window = nullptr;
  DWORD m_threadId = 0;
  std::jthread m_thread;
};

std::unique_ptr<tdwutil::IAsyncFuncCall> MakeProbeCall(CCallProbe& probe) {
  return tdwutil::MakeAsyncMemFun(&probe, &CCallProbe::Record, probe.MakeArgument());
}

TEST(RunOnUIThread, WithoutAUIThreadRunsAndFreesTheCallAtOnce) {
  CCallProbe probe;
  RunOnUIThread(MakeProbeCall(probe), false, false);
  EXPECT_THAT(probe.threads, ElementsAre(GetCurrentThreadId()));
  EXPECT_TRUE(probe.freed.IsSet());
}

TEST(RunOnUIThread, HandsTheCallToTheUIThreadsWindowFromElsewhereOnly) {
  CUiThread ui;
  CCallProbe posted;
  RunOnUIThread(MakeProbeCall(posted), false, false);
  ASSERT_TRUE(posted.freed.Wait());

  CCallProbe sent;
  RunOnUIThread(MakeProbeCall(sent), false, true);
  EXPECT_TRUE(sent.freed.IsSet());  // Sending returns once the window has run it.

  CCallProbe inline_;
  CCallProbe forced;
  ui.RunThere([&] {
    RunOnUIThread(MakeProbeCall(inline_), false, false);
    EXPECT_TRUE(inline_.freed.IsSet());
    RunOnUIThread(MakeProbeCall(forced), true, false);
    EXPECT_THAT(forced.threads, IsEmpty());  // Queued behind this very message.
  });
  ASSERT_TRUE(forced.freed.Wait());

  for (const CCallProbe* probe : {&posted, &sent, &inline_, &forced}) {
    EXPECT_THAT(probe->threads, ElementsAre(ui.ThreadId()));
  }
}

TEST(RunOnUIThread, AClosedWindowGetsNoCallAndTheCallIsFreed) {
  CCallProbe probe;
  {
    CUiThread ui;
    ui.Close();
    RunOnUIThread(MakeProbeCall(probe), false, false);
  }
  EXPECT_THAT(probe.threads, IsEmpty());
  EXPECT_TRUE(probe.freed.IsSet());
  EXPECT_THAT(ReadLog(), ElementsAre("[ERR] 消息窗口已经关闭，不再回调"));
}

}  // namespace
