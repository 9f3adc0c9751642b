#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>

#include "asynchttp/async/LibBizUIThread.h"
#include "tests/asynchttp/async/CallProbe.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

constexpr DWORD kWaitMs = 120'000;

// What became of one call, whose storage it holds first. The UI thread writes the threads before it
// deletes the call, so they may be read once the deletion is seen.
struct TCallRecord {
  alignas(std::max_align_t) std::byte storage[32];
  std::vector<DWORD> threads;
  std::atomic<int> deletions = 0;
  CTestEvent deleted;
};
static_assert(std::is_standard_layout_v<TCallRecord>, "a call finds its record at its own address");

// A call of the test's own that counts its runs and its deletions. It is built again in its storage
// after each deletion, so that a second one is counted too, where freed memory would crash or pass
// unseen.
class CCountedCall final : public tdwutil::IAsyncFuncCall {
 public:
  static std::unique_ptr<tdwutil::IAsyncFuncCall> Make(TCallRecord& record) {
    return std::unique_ptr<tdwutil::IAsyncFuncCall>(::new (record.storage) CCountedCall(record));
  }
  static void operator delete(void* storage) noexcept {
    ::new (storage) CCountedCall(*static_cast<TCallRecord*>(storage));
  }

  CCountedCall(const CCountedCall&) = delete;
  CCountedCall& operator=(const CCountedCall&) = delete;
  ~CCountedCall() override {
    ++m_record.deletions;
    m_record.deleted.Set();
  }

  void Invoke() override {
    m_record.threads.push_back(GetCurrentThreadId());
    // As a call leaves it that asked after a window that has since gone.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  void* GetObject() const noexcept override { return nullptr; }
  const void* GetMemFn() const noexcept override { return nullptr; }
  tdwutil::CAny GetArgs() const override { return {}; }

 private:
  explicit CCountedCall(TCallRecord& record) : m_record(record) {}

  TCallRecord& m_record;
};
static_assert(sizeof(CCountedCall) <= sizeof(TCallRecord::storage));

// How the UI thread's window procedure takes a call: through the library, or as a host may write it.
enum class EProcedure { kRunDeliveredCall, kRunsAndDeletesItself };

// A UI thread with a message window and a message loop, as a host has.
class CUiThread {
 public:
  explicit CUiThread(EProcedure procedure = EProcedure::kRunDeliveredCall) : m_procedure(procedure) {
    m_thread = std::jthread([this] { Run(); });
    if (!m_ready.Wait()) throw std::runtime_error("no UI thread");
    g_dwUIThreadId = m_threadId;
    g_pUIMessageWindow = &m_window;
  }
  CUiThread(const CUiThread&) = delete;
  CUiThread& operator=(const CUiThread&) = delete;
  // The next test's UI thread is a thread of its own.
  ~CUiThread() {
    Close();
    g_dwUIThreadId = 0;
    g_pUIMessageWindow = nullptr;
  }

  DWORD ThreadId() const { return m_threadId; }
  // Destroys the window and waits for the thread to end.
  void Close() {
    if (!m_thread.joinable()) return;
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
  }
  // Runs the action on the UI thread, inside its window procedure, and waits for it.
  void RunThere(const std::function<void()>& action) {
    SendMessageW(m_window, kRunThere, reinterpret_cast<WPARAM>(&action), 0);
  }
  // The window goes once the next message sent to it is waiting, before the thread has taken it.
  void CloseOnTheNextSend() {
    PostMessageW(m_window, kCloseOnTheNextSend, 0, 0);
    if (!m_closingArmed.Wait()) throw std::runtime_error("the UI thread does not answer");
  }

 private:
  static constexpr UINT kRunThere = WM_APP + 1;
  static constexpr UINT kCloseOnTheNextSend = WM_APP + 2;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the window keeps its owner's address as its user data.
    const auto* const self = reinterpret_cast<const CUiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case kUIThreadCallMessage: return self->TakeCall(wParam);
      // NOLINTNEXTLINE(performance-no-int-to-ptr): a window message carries its pointer in wParam.
      case kRunThere: (*reinterpret_cast<const std::function<void()>*>(wParam))(); return 0;
      case kCloseOnTheNextSend:
        self->m_closingArmed.Set();
        // Waiting does not take the sent message, so the window is gone before it is handled.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs, QS_SENDMESSAGE);
        DestroyWindow(window);
        return 0;
      case WM_DESTROY: PostQuitMessage(0); return 0;
      default: return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  LRESULT TakeCall(WPARAM wParam) const {
    if (m_procedure == EProcedure::kRunDeliveredCall) return RunDeliveredCall(wParam);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a window message carries the call's address in wParam.
    const std::unique_ptr<tdwutil::IAsyncFuncCall> call(reinterpret_cast<tdwutil::IAsyncFuncCall*>(wParam));
    call->Invoke();
    return 0;  // As a window procedure answers a message that it handled.
  }

  void Run() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = L"SurveyorTestUi";
    RegisterClassW(&windowClass);
    m_window = CreateWindowExW(0, L"SurveyorTestUi", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_threadId = GetCurrentThreadId();
    m_ready.Set();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }

  const EProcedure m_procedure;
  CTestEvent m_ready;
  CTestEvent m_closingArmed;
  HWND m_window = nullptr;
  DWORD m_threadId = 0;
  std::jthread m_thread;
};

TEST(RunOnUIThread, WithoutAUIThreadRunsAndFreesTheCallAtOnce) {
  CCallProbe probe;
  RunOnUIThread(tdwutil::MakeAsyncMemFun(&probe, &CCallProbe::Record, probe.MakeArgument()), false, false);
  EXPECT_THAT(probe.threads, ElementsAre(GetCurrentThreadId()));
  EXPECT_TRUE(probe.freed.IsSet());
}

// Who hands the call over.
enum class TSender { kAnotherThread, kUIThreadForced, kUIThread };

struct TDelivery {
  TSender sender;
  bool send;
  EProcedure procedure;
  const char* name;
};

constexpr TDelivery kDeliveries[] = {
    {TSender::kAnotherThread, false, EProcedure::kRunDeliveredCall, "PostedFromAnotherThread"},
    {TSender::kAnotherThread, false, EProcedure::kRunsAndDeletesItself, "PostedFromAnotherThreadToAHostsOwn"},
    {TSender::kAnotherThread, true, EProcedure::kRunDeliveredCall, "SentFromAnotherThread"},
    {TSender::kAnotherThread, true, EProcedure::kRunsAndDeletesItself, "SentFromAnotherThreadToAHostsOwn"},
    {TSender::kUIThreadForced, false, EProcedure::kRunDeliveredCall, "PostedForced"},
    {TSender::kUIThreadForced, false, EProcedure::kRunsAndDeletesItself, "PostedForcedToAHostsOwn"},
    {TSender::kUIThreadForced, true, EProcedure::kRunDeliveredCall, "SentForced"},
    {TSender::kUIThreadForced, true, EProcedure::kRunsAndDeletesItself, "SentForcedToAHostsOwn"},
    {TSender::kUIThread, false, EProcedure::kRunDeliveredCall, "OnTheUIThread"},
};

class RunOnUIThreadDelivery : public testing::TestWithParam<TDelivery> {};

TEST_P(RunOnUIThreadDelivery, RunsTheCallOnceOnTheUIThreadAndDeletesItOnce) {
  const TDelivery& row = GetParam();
  TCallRecord record;
  CUiThread ui(row.procedure);
  const auto hand = [&] {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // As a sender leaves it that asked after a window that has gone.
    RunOnUIThread(CCountedCall::Make(record), row.sender == TSender::kUIThreadForced, row.send);
    if (row.send || row.sender == TSender::kUIThread) {
      // The call has run by the time a send returns, or the UI thread runs it at once.
      EXPECT_TRUE(record.deleted.IsSet());
    } else if (row.sender == TSender::kUIThreadForced) {
      EXPECT_THAT(record.threads, IsEmpty());  // Queued behind this very message.
    }
  };
  if (row.sender == TSender::kAnotherThread) {
    hand();
  } else {
    ui.RunThere(hand);
  }
  ASSERT_TRUE(record.deleted.Wait(kWaitMs));
  ui.Close();  // Whatever the UI thread had still to do with the call is done.

  EXPECT_THAT(record.threads, ElementsAre(ui.ThreadId()));
  EXPECT_EQ(record.deletions, 1);
  EXPECT_THAT(ReadLog(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, RunOnUIThreadDelivery, testing::ValuesIn(kDeliveries),
                         [](const testing::TestParamInfo<TDelivery>& info) { return std::string(info.param.name); });

// How the window went before the call reached it.
enum class TLoss { kClosedBefore, kClosedWhileTheSendWaits };

struct TUndelivered {
  TLoss loss;
  bool send;
  const char* log;
  const char* name;
};

constexpr TUndelivered kUndelivered[] = {
    {TLoss::kClosedBefore, false, "[ERR] 消息窗口已经关闭，不再回调", "PostedToAClosedWindow"},
    {TLoss::kClosedBefore, true, "[ERR] 消息窗口已经关闭，不再回调", "SentToAClosedWindow"},
    {TLoss::kClosedWhileTheSendWaits, true, "[ERR] could not hand the call to the UI thread",
     "SentToAWindowClosedWhileTheSendWaits"},
};

class RunOnUIThreadLoss : public testing::TestWithParam<TUndelivered> {};

TEST_P(RunOnUIThreadLoss, FreesTheCallWithoutRunningItAndSaysSoOnce) {
  const TUndelivered& row = GetParam();
  TCallRecord record;
  CUiThread ui;
  if (row.loss == TLoss::kClosedBefore) {
    ui.Close();
  } else {
    ui.CloseOnTheNextSend();
  }
  RunOnUIThread(CCountedCall::Make(record), false, row.send);
  ui.Close();

  EXPECT_THAT(record.threads, IsEmpty());
  EXPECT_EQ(record.deletions, 1);
  EXPECT_THAT(ReadLog(), ElementsAre(StartsWith(row.log)));
}

INSTANTIATE_TEST_SUITE_P(Table, RunOnUIThreadLoss, testing::ValuesIn(kUndelivered),
                         [](const testing::TestParamInfo<TUndelivered>& info) { return std::string(info.param.name); });

}  // namespace
