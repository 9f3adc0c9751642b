#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <gmock/gmock.h>

#include "Common/identity/AdapterAddresses.h"
#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "biz/DriverManager.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

using testing::Contains;
using testing::ElementsAre;

constexpr char kPath[] = "/api/v2/statistics/teu";
constexpr wchar_t kLoginKey[] = L"SOFTWARE\\Ostrel\\Tidewatch";
constexpr char kSucceeded[] = R"({"err_msg":"success"})";

// The simulated laptop, and the statistics service on loopback over HTTPS at its built-in address.
class StatisticsTest : public testing::Test {
 protected:
  StatisticsTest() {
    InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
    server.On(kPath, [this](const TRecordedRequest& request) {
      if (m_onReport) m_onReport(request);
      const std::lock_guard lock(m_lock);
      ++m_received;
      m_arrived.notify_all();
      return m_answer;
    });
  }

  void Answer(TTestAnswer answer) {
    const std::lock_guard lock(m_lock);
    m_answer = std::move(answer);
  }
  // Until the service has this many reports; the last of them is in flight or done.
  void WaitForReports(size_t count) {
    std::unique_lock lock(m_lock);
    m_arrived.wait(lock, [&] { return m_received >= count; });
  }
  // A report on this thread, after any that holds the lock.
  void Report(const char* source = "s") { manager.Thread_ReportTeuDailyLiving(source, "t"); }

  CDriverManager& manager = GetDriverManager();
  std::function<void(const TRecordedRequest&)> m_onReport;  // Set before the first report.
  CTestServer server{L"localhost"};

 private:
  std::mutex m_lock;
  std::condition_variable m_arrived;
  size_t m_received = 0;
  TTestAnswer m_answer{.body = kSucceeded};
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(StatisticsTest, SendsTheDailyRecordEncryptedFromAThreadOfItsOwn) {
  PutRegistryText(HKEY_CURRENT_USER, kLoginKey, L"loginuid", L"10042");
  PutRegistryText(HKEY_CURRENT_USER, kLoginKey, L"loginname", L"张三");
  {
    std::string source = "tray", token = "secret-token";
    EXPECT_FALSE(manager.AsyncReportTeuDailyLiving(source.c_str(), token.c_str())) << "none has run before";
    source.assign(4, 'x');
    token.assign(12, 'x');
  }
  WaitForReports(1);

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(std::tuple(sent.method, sent.Header("Content-Type")),
            std::tuple("POST", "application/json; charset=utf-8"));
  const CJsonView body = CJsonView::ParseOrNull(sent.body);
  EXPECT_THAT(body.MemberNames(),
              ElementsAre("access_token", "cts", "cts_token", "en_data", "key_id", "source", "uid"));
  EXPECT_EQ(body["access_token"].Text(), "secret-token") << "the caller's copy outlives the caller's text";
  EXPECT_EQ(body["source"].Text(), "tray");
  EXPECT_EQ(body["key_id"].Text(), "1");
  EXPECT_EQ(body["uid"].Text(), "10042");
  const std::string time = body["cts"].Text().value_or("");
  EXPECT_EQ(time.size(), 13u);
  EXPECT_EQ(time.find_first_not_of("0123456789"), std::string::npos) << time;
  CStringW mac;
  GetMacAddress(mac);
  EXPECT_EQ(DecryptField(body["cts_token"].Text().value_or("")), "PF3KX7Q2||" + WideToUtf8(mac) + "||" + time);

  CStringW osName;
  int bits = 0;
  GetOSNameAndBits(osName, bits);
  const CJsonView record = CJsonView::ParseOrNull(DecryptField(body["en_data"].Text().value_or("")));
  EXPECT_THAT(record.MemberNames(), ElementsAre("bit", "channel", "client_version", "ludpmac", "mac", "mt", "os", "sn",
                                                "uid", "user_name", "versionCode"));
  EXPECT_EQ(record["bit"].Int(), 32) << "Wine's prefix is a 32-bit Windows";
  EXPECT_EQ(record["os"].WideText(), osName);
  EXPECT_EQ(record["user_name"].WideText(), L"张三");
  EXPECT_EQ(record["uid"].Text(), "10042");
  EXPECT_EQ(record["sn"].Text(), "PF3KX7Q2");
  EXPECT_EQ(record["mt"].WideText(), GetMachineType());
  EXPECT_EQ(record["mac"].WideText(), mac);
  EXPECT_EQ(record["ludpmac"].WideText(), GetLudpMac());
  EXPECT_EQ(record["client_version"].WideText(), GetClientVersion());
  EXPECT_EQ(record["channel"].WideText(), GetChannel());

  Report();  // After the first has finished.
  EXPECT_TRUE(manager.AsyncReportTeuDailyLiving("s", "t"));
  WaitForReports(3);
}

TEST_F(StatisticsTest, AnswersTheOutcomeOfTheReportBefore) {
  const struct {
    int status;
    const char* body;
    bool succeeded;
    const char* logged;
  } answers[] = {
      {200, kSucceeded, true, nullptr},
      {200, R"({"err_msg":"busy"})", false, "[ERR] 上传服务器上传失败!!!"},
      {200, R"({"err_code":0})", false, "[ERR] 上传服务器上传失败!!!"},
      {200, R"({"err_msg":["success"]})", false, "[ERR] 上传服务器上传失败!!!"},
      {200, "<html>", false, "[ERR] 上传服务器上传失败：response返回值非json格式数据!!!"},
      {404, kSucceeded, false, "[ERR] 上传服务器请求失败!!!"},
  };
  size_t reports = 0;
  for (const auto& [status, body, succeeded, logged] : answers) {
    Answer({.status = status, .body = body});
    Report();
    EXPECT_EQ(manager.AsyncReportTeuDailyLiving("s", "t"), succeeded) << body;
    WaitForReports(reports += 2);
    Report();  // Waits for the one just started.
    ++reports;
    if (logged) {
      EXPECT_THAT(ReadLog(), Contains(logged)) << body;
    }
  }
  EXPECT_EQ(server.Requests().size(), reports);
}

TEST_F(StatisticsTest, ReportsOneAfterAnother) {
  CTestEvent firstArrived, release;
  std::atomic<int> inFlight = 0, mostInFlight = 0;
  m_onReport = [&](const TRecordedRequest& request) {
    mostInFlight = std::max(mostInFlight.load(), ++inFlight);
    if (CJsonView::ParseOrNull(request.body)["source"].Text() == "first") {
      firstArrived.Set();
      EXPECT_TRUE(release.Wait());
    }
    --inFlight;
  };
  manager.AsyncReportTeuDailyLiving("first", "t");
  ASSERT_TRUE(firstArrived.Wait());
  EXPECT_TRUE(manager.AsyncReportTeuDailyLiving("second", "t")) << "a report that has begun counts as done";
  release.Set();
  WaitForReports(2);
  Report();  // After the second.
  EXPECT_EQ(mostInFlight.load(), 1);
  EXPECT_EQ(CJsonView::ParseOrNull(server.Requests().at(1).body)["source"].Text(), "second");
}

TEST_F(StatisticsTest, TakesARecordWithAUrlAndOtherwiseTheBuiltInAddress) {
  CTestServer elsewhere;
  elsewhere.Answer("/teu", {.body = kSucceeded});
  CAttachedHost host;
  host.apis["TeuDailylivingUrl"] = {"", TApiInfo::kGet};
  Report();
  host.apis["TeuDailylivingUrl"] = {WideToUtf8(elsewhere.Url("/teu")), TApiInfo::kGet};
  Report();
  EXPECT_EQ(server.Requests().size(), 1u);
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_EQ(elsewhere.Requests()[0].method, "POST");
}

TEST(Statistics, FailsWithoutTheServicesHost) {
  InstallSettings(MakeSettings());
  GetDriverManager().Thread_ReportTeuDailyLiving("s", "t");
  EXPECT_FALSE(GetDriverManager().AsyncReportTeuDailyLiving("s", "t"));
  GetDriverManager().Thread_ReportTeuDailyLiving("s", "t");
  EXPECT_THAT(ReadLog(), Contains("[ERR] 上传服务器请求失败!!!"));
}

}  // namespace
