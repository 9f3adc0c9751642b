#include <windows.h>

#include <algorithm>
#include <thread>

#include <gmock/gmock.h>

#include "PluginApi/HardwareInfoResponse.h"
#include "biz/DriverHardwareInfo.h"
#include "biz/DriverManager.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Certificates.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/LogReader.h"
#include "tests/support/SimulatedMachine.h"

namespace {

// The built DLL in the host's Plugins folder on the simulated laptop, loaded by the code linked into the
// test as this library loads its own plug-in.
class PluginAnswerTest : public testing::Test {
 protected:
  void Install() {
    SignFile(InstallPlugin());
    m_plugin = std::make_unique<CLoadedPlugin>();
    m_machine->Attach(m_plugin->Module());
  }

  IPlugin* Plugin() const { return m_plugin->Get(); }
  // How often the plug-in has answered "Get-HardwareInfo".
  size_t ReportCount() const {
    const auto lines = ReadLog(GetModulePath(m_plugin->Module()));
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), "[INF] end Get-HardwareInfo"));
  }

  CDriverManager& manager = GetDriverManager();

 private:
  std::unique_ptr<CSimulatedMachine> m_machine =
      CSimulatedMachine::FromFile(SourcePath(L"tests\\machines\\laptop.json"));
  std::unique_ptr<CLoadedPlugin> m_plugin;
};

TEST_F(PluginAnswerTest, KeepsNoRecordAfterAFailedSignatureCheckAndAsksAgain) {
  const CStringW path = InstallPlugin();
  EXPECT_FALSE(manager.SyncGetHardwareInfo());
  EXPECT_EQ(driver_hardwareInfo.load(), nullptr);
  EXPECT_FALSE(manager.SyncGetHardwareInfo()) << "no empty record answers for the plug-in";
  EXPECT_EQ(GetModuleHandleW(path), nullptr) << "an unsigned DLL is never loaded";

  Install();
  ASSERT_TRUE(manager.SyncGetHardwareInfo());
  const TDriverHardwareInfo* const info = driver_hardwareInfo.load();
  ASSERT_NE(info, nullptr);
  // The laptop's one SATA solid-state disk of 512 GB, which tells its rotation rate as 1, and one module of
  // 8 GB in its two slots.
  EXPECT_EQ(info->hdType, "固态硬盘");
  EXPECT_EQ(info->hdSize, "512");
  EXPECT_EQ(info->memorySize, "8,0");
  EXPECT_EQ(info->memoryTotalSlots, "2");
  EXPECT_EQ(info->memoryUsedSlots, "1");
  EXPECT_NE(info->cpuSummary, "");
  EXPECT_NE(info->batterySummary, "");

  EXPECT_TRUE(manager.SyncGetHardwareInfo());
  EXPECT_EQ(driver_hardwareInfo.load(), info);
  EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(PluginAnswerTest, MergesThePersonaAnswerOnceOnThisThread) {
  Install();
  ASSERT_TRUE(manager.SyncGetPersonasHardwareInfo());
  const CHardwareInfoResponse* const merged = g_pPersonasHardwareInfo;
  ASSERT_NE(merged, nullptr);
  EXPECT_NE(merged->summary.cpu, L"");
  EXPECT_NE(merged->summary.disk, L"");
  EXPECT_EQ(merged->disks.size(), 1u);
  EXPECT_EQ(merged->memories.size(), 2u);
  EXPECT_FALSE(merged->netCards.empty());

  EXPECT_TRUE(manager.SyncGetPersonasHardwareInfo());
  EXPECT_EQ(g_pPersonasHardwareInfo, merged);
  EXPECT_EQ(ReportCount(), 1u) << "the plug-in is asked once";
}

// Holds the plug-in busy with a request on another thread until released.
CTestEvent g_busy;
CTestEvent g_release;

void HoldBusy(CResponse* response) {
  delete response;
  g_busy.Set();
  static_cast<void>(g_release.Wait());
}

TEST_F(PluginAnswerTest, DropsThePersonaAnswerThatABusyPluginLeftEmpty) {
  Install();
  std::thread other([this] { Plugin()->HandleAppRequest(MakeRequest(L"Get-HardwareInfo").release(), HoldBusy, 0); });
  ASSERT_TRUE(g_busy.Wait());

  EXPECT_FALSE(manager.SyncGetPersonasHardwareInfo());
  EXPECT_EQ(g_pPersonasHardwareInfo, nullptr);

  g_release.Set();
  other.join();
  ASSERT_TRUE(manager.SyncGetPersonasHardwareInfo());
  EXPECT_NE(g_pPersonasHardwareInfo->summary.cpu, L"");
}

TEST_F(PluginAnswerTest, StartsNoPersonaReportWithoutALoggedInUserOrAnAccountId) {
  Install();
  CAttachedHost host;
  host.loggedIn = false;
  manager.AsyncReportPersonasManagerOffline();
  manager.AsyncReportPersonasRealTime(L"home");
  host.loggedIn = true;
  host.oid = L"";
  manager.AsyncReportPersonasRealTime(L"home");
  const std::vector<std::string> lines = ReadLog();
  EXPECT_THAT(lines, testing::IsSupersetOf({"[ERR] 用户尚未登录，不上报离线用户画像！",
                                            "[ERR] 用户尚未登录，不上报实时用户画像！",
                                            "[INF] oid为空无法上报数据，AsyncReportPersonasManagerOffline"}));
  EXPECT_EQ(g_pPersonasHardwareInfo, nullptr);
}

// The stand-in's events for its request n.
class CLateRequest {
 public:
  explicit CLateRequest(int request)
      : m_accepted(Named(L"Accepted", request)),
        m_release(Named(L"Release", request)),
        m_answered(Named(L"Answered", request)) {}

  [[nodiscard]] bool WaitAccepted() const { return WaitForSingleObject(m_accepted.Get(), 120'000) == WAIT_OBJECT_0; }
  [[nodiscard]] bool WaitAnswered() const { return WaitForSingleObject(m_answered.Get(), 120'000) == WAIT_OBJECT_0; }
  void Release() const { SetEvent(m_release.Get()); }

 private:
  static CHandle Named(const wchar_t* stage, int request) {
    return CHandle(CreateEventW(nullptr, TRUE, FALSE, FormatText(L"LateSurveyor%s%d", stage, request)));
  }

  CHandle m_accepted;
  CHandle m_release;
  CHandle m_answered;
};

// Waits out the whole timeout once.
TEST(LateHardwareAnswer, NeitherFillsNorEndsTheAttemptAfterIt) {
  const CStringW plugins = GetExeFolder() + L"Plugins\\";
  const CStringW path = plugins + L"DeviceSurveyor.dll";
  ASSERT_TRUE(MoveFileW(InstallStandIn(L"LateSurveyor.dll", plugins), path));
  SignFile(path);
  const CLateRequest first(1);
  const CLateRequest second(2);
  CDriverManager& manager = GetDriverManager();

  EXPECT_FALSE(manager.SyncGetHardwareInfo());
  EXPECT_THAT(ReadLog(), testing::Contains("[ERR] 获取硬件信息超时"));
  bool answered = false;
  std::thread next([&] { answered = manager.SyncGetHardwareInfo(); });
  ASSERT_TRUE(second.WaitAccepted());

  // The first request's whole answer, final status included, comes while the second waits.
  first.Release();
  ASSERT_TRUE(first.WaitAnswered());
  EXPECT_THAT(ReadLog(), testing::Contains("[INF] driver_hardwareInfo NULL"));
  EXPECT_EQ(driver_hardwareInfo.load(), nullptr);

  second.Release();
  next.join();
  EXPECT_TRUE(answered);
  ASSERT_NE(driver_hardwareInfo.load(), nullptr);
  EXPECT_EQ(driver_hardwareInfo.load()->cpuSummary, "answer 2");
  EXPECT_EQ(driver_hardwareInfo.load()->batterySummary, "battery");
}

}  // namespace
