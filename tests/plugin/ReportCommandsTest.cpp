#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Common/system/CriticalSection.h"
#include "tests/plugin/report/MachineReport.h"
#include "tests/support/LogReader.h"

namespace {

using testing::ElementsAre;
using testing::IsSupersetOf;

// What a receiver was handed. The callback gets no context, so the record is global.
struct TAnswer {
  int category = 0;  // 0 for a response of another class
  int status = 0;
  const CResponse* response = nullptr;  // Deleted already; only compared.
  DWORD thread = 0;
  CStringW typeName;
  CStringW diskRatio;  // Of the disk's answers
};

CCriticalSection g_lock;
std::vector<TAnswer> g_answers;
void (*g_onAnswer)(const TAnswer& answer) = nullptr;  // Runs before the response is deleted.

void Receive(CResponse* response) {
  TAnswer answer{0, response->status, response, GetCurrentThreadId(), response->typeName, {}};
  if (response->typeName == CHardwareInfoResponse::kTypeName) {
    answer.category = static_cast<CHardwareInfoResponse*>(response)->category;
  } else if (response->typeName == CRealTimeStateResponse::kTypeName) {
    answer.diskRatio = static_cast<CRealTimeStateResponse*>(response)->disk.usedRatio;
  } else {
    answer.diskRatio = response->data[L"DiskRatio"];
  }
  {
    const CScopedLock lock(g_lock);
    g_answers.push_back(answer);
  }
  if (g_onAnswer) g_onAnswer(answer);
  delete response;
}

void NeverCalled(CResponse*) { ADD_FAILURE() << "The callback was called"; }

std::vector<int> Categories(DWORD thread = 0) {
  std::vector<int> categories;
  for (const TAnswer& answer : g_answers) {
    if (!thread || answer.thread == thread) categories.push_back(answer.category);
  }
  return categories;
}

const std::vector<int> kReportOrder = {Disk_Item,    Memory_Item,  CPU_Item,       Battery_Item, MainBoard_Item,
                                       Display_Item, Monitor_Item, SoundCard_Item, NetCard_Item};

TEST(ReportCommands, HardwareInfoHandsOnNineCategoriesInOrderAndReturnsTheLast) {
  const CLoadedPlugin plugin;
  const CTestEvent deleted;
  const CResponse* const result =
      plugin->HandleAppRequest(MakeRequest(L"get-hardwareinfo", 0, &deleted).release(), Receive, 0);

  EXPECT_TRUE(deleted.IsSet());
  EXPECT_EQ(Categories(), kReportOrder);
  std::vector<int> statuses;
  statuses.reserve(g_answers.size());
  for (const TAnswer& answer : g_answers) statuses.push_back(answer.status);
  EXPECT_THAT(statuses, ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 5));
  ASSERT_EQ(g_answers.size(), 9u);
  EXPECT_EQ(result, g_answers.back().response);

  EXPECT_THAT(ReadLog(GetModulePath(plugin.Module())),
              IsSupersetOf({"[INF] start Disk_Item", "[INF] start Memory_Item", "[INF] start CPU_Item",
                            "[INF] start Battery_Item", "[INF] start MainBoard_Item", "[INF] start Display_Item",
                            "[INF] start Monitor_Item", "[INF] start SoundCard_Item", "[INF] start NetCard_Item",
                            "[INF] end Get-HardwareInfo"}));
}

TEST(ReportCommands, WithoutACallbackTheReportAndTheMemoryAreOnlyReturned) {
  const CLoadedPlugin plugin;
  const std::unique_ptr<CResponse> last(
      plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo").release(), nullptr, 0));
  ASSERT_TRUE(last);
  EXPECT_EQ(static_cast<CHardwareInfoResponse&>(*last).category, NetCard_Item);
  EXPECT_EQ(last->status, 5);

  const std::unique_ptr<CResponse> memory(
      plugin->HandleAppRequest(MakeRequest(L"Get-MemoryInfo").release(), NeverCalled, 0));
  ASSERT_TRUE(memory);
  EXPECT_EQ(std::tie(memory->typeName, memory->status), std::tuple(CStringW(L"HardwareInfoResponse"), 1));
  EXPECT_EQ(static_cast<CHardwareInfoResponse&>(*memory).category, Memory_Item);
}

TEST(ReportCommands, StopEndsARunningReportAndEveryLaterOne) {
  static CLoadedPlugin plugin;
  g_onAnswer = [](const TAnswer&) { plugin->Stop(); };
  const CTestEvent deleted;
  EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo", 0, &deleted).release(), Receive, 0), nullptr);
  EXPECT_TRUE(deleted.IsSet());
  EXPECT_EQ(Categories(), std::vector<int>{Disk_Item});

  for (const wchar_t* command : {L"Get-HardwareInfo", L"Get-MemoryInfo"}) {
    const CTestEvent alsoDeleted;
    EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(command, 0, &alsoDeleted).release(), Receive, 0), nullptr);
    EXPECT_TRUE(alsoDeleted.IsSet());
  }
  EXPECT_EQ(g_answers.size(), 1u);
  const std::unique_ptr<CResponse> capability(
      plugin->HandleAppRequest(MakeRequest(L"Get-Capability").release(), NeverCalled, 0));
  ASSERT_TRUE(capability);
  EXPECT_EQ(capability->data[L"Capability"], L"TRUE");
}

TEST(ReportCommands, TheDiskStateGoesToTheCallbackAndItsRatioIsAnsweredAlsoAfterStop) {
  const CLoadedPlugin plugin;
  EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-RealTimeState").release(), Receive, 0), nullptr);
  EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-RealTimeState").release(), nullptr, 0), nullptr);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].typeName, L"RealTimeStateResponse");
  // The machine's disk is in use meanwhile, so each answer has its own share, "%0.2f" of it.
  const auto isRatio = [](const CStringW& text) {
    return text.GetLength() >= 4 && text.Find(L'.') == text.GetLength() - 3;
  };
  EXPECT_TRUE(isRatio(g_answers[0].diskRatio)) << testing::PrintToString(g_answers[0].diskRatio);

  plugin->Stop();
  EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-RealTimeState").release(), Receive, 0), nullptr);
  const CResponse* const handedOn =
      plugin->HandleAppRequest(MakeRequest(L"GET-OPTIMIZECANDIDATES").release(), Receive, 0);
  ASSERT_EQ(g_answers.size(), 2u);
  EXPECT_EQ(handedOn, g_answers[1].response);
  EXPECT_EQ(std::tuple(g_answers[1].typeName, g_answers[1].status, isRatio(g_answers[1].diskRatio)),
            std::tuple(CStringW(L"GetOptimizeCandidatesResponse"), 5, true));

  const std::unique_ptr<CResponse> returned(
      plugin->HandleAppRequest(MakeRequest(L"get-OptimizeCandidates").release(), nullptr, 0));
  ASSERT_TRUE(returned);
  EXPECT_EQ(std::tie(returned->firstEcho, returned->secondEcho, returned->code, returned->status),
            std::tuple(7, 8, 100, 5));
  EXPECT_EQ(returned->data.size(), 1u);
  EXPECT_TRUE(isRatio(returned->data[L"DiskRatio"]));
}

TEST(ReportCommands, TurnAwayAnotherThreadsRequestWhileASynchronousReportRuns) {
  static CLoadedPlugin plugin;
  static std::vector<bool> turnedAway;
  g_onAnswer = [](const TAnswer& answer) {
    if (answer.category != CPU_Item) return;
    std::thread([] {
      const CTestEvent deleted;
      const std::unique_ptr<CRequest> request = MakeRequest(L"Get-Capability", 0, &deleted);
      turnedAway.push_back(plugin->HandleAppRequest(request.get(), NeverCalled, 0) == nullptr);
      turnedAway.push_back(!deleted.IsSet());  // It stays the caller's.
    }).join();
  };

  const std::unique_ptr<CResponse> last(
      plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo").release(), nullptr, 0));
  EXPECT_TRUE(last);
  EXPECT_TRUE(turnedAway.empty());  // Nobody was called back.

  EXPECT_NE(plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo").release(), Receive, 0), nullptr);
  EXPECT_THAT(turnedAway, ElementsAre(true, true));
  EXPECT_EQ(Categories(), kReportOrder);  // And the report went on.
}

TEST(ReportCommands, AsynchronousReportsRunSideBySide) {
  const CLoadedPlugin plugin;
  // Wine's WMI refills one table per class for every query of a process, so two reports that read a class
  // at once crash inside it now and then; Windows' WMI serves each query on its own. The machine stands in.
  const auto machine = AttachShippedMachine(plugin, L"laptop");
  const CTestEvent firstDeleted, secondDeleted;
  EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo", 1, &firstDeleted).release(), Receive, 0),
            nullptr);
  EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo", 1, &secondDeleted).release(), Receive, 0),
            nullptr);
  ASSERT_TRUE(firstDeleted.Wait());
  ASSERT_TRUE(secondDeleted.Wait());

  const CScopedLock lock(g_lock);
  ASSERT_EQ(g_answers.size(), 18u);
  const DWORD first = g_answers.front().thread;
  const auto second = std::ranges::find_if(g_answers, [&](const TAnswer& answer) { return answer.thread != first; });
  ASSERT_NE(second, g_answers.end());
  EXPECT_NE(first, GetCurrentThreadId());
  EXPECT_EQ(Categories(first), kReportOrder);
  EXPECT_EQ(Categories(second->thread), kReportOrder);
}

TEST(ReportCommands, FreeingTheDllDuringAnAsynchronousReportLetsItEnd) {
  static const CTestEvent running, freed;
  static CHandle worker;
  g_onAnswer = [](const TAnswer& answer) {
    if (answer.category != Disk_Item) return;
    worker.Reset(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
    running.Set();
    EXPECT_TRUE(freed.Wait());
  };

  CLoadedPlugin plugin;
  EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo", 1).release(), Receive, 0), nullptr);
  ASSERT_TRUE(running.Wait());
  plugin.Free();
  EXPECT_NE(GetModuleHandleW(L"DeviceSurveyor.dll"), nullptr);
  freed.Set();

  ASSERT_EQ(WaitForSingleObject(worker.Get(), 120'000), WAIT_OBJECT_0);
  EXPECT_EQ(GetModuleHandleW(L"DeviceSurveyor.dll"), nullptr);
  EXPECT_EQ(Categories(), kReportOrder);
}

}  // namespace
