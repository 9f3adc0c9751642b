#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <json/reader.h>

#include "Common/text/Json.h"
#include "PluginApi/HardwareInfoResponse.h"
#include "PluginApi/IPlugin.h"
#include "tests/support/Deployment.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ShimModule.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

constexpr wchar_t kWarrantyKey[] = L"SOFTWARE\\Ostrel\\tidewatch\\Warranty";
constexpr char kWarrantyPath[] = "/api/v2/ProductWarranty/pc";
constexpr char kLocalToken[] = "secret-local-token";

// The simulated laptop, whose battery now holds 25 650 of its designed 57 000 mWh: 55 % worn.
std::string WornLaptop() {
  Json::Value machine;
  EXPECT_TRUE(Json::Reader().parse(GetFile(SourcePath(L"tests\\machines\\laptop.json")), machine, false));
  machine["batteries"][0]["fullChargedCapacity"] = 25650;
  return WriteJson(machine);
}

// The built DLL as the suite installs it: its settings beside it, the wrapper, which hands out the local
// token, beside the host.
class BatteryVerdict : public testing::Test {
 protected:
  void InstallDeployment(const std::string& serviceHost) {
    InstallSettings(MakeSettings(serviceHost), GetExeFolder() + L"Plugins\\");
    Json::Value answers;
    answers["localToken"] = kLocalToken;
    InstallShimModule(answers);
  }

  void LoadPlugin() {
    if (!m_plugin) m_plugin = std::make_unique<CLoadedPlugin>();
  }

  // The battery's state in one hardware report of the DLL on the worn laptop.
  CStringW ReportedHealth(size_t* categories = nullptr) {
    LoadPlugin();
    CSimulatedMachine machine(WornLaptop());
    machine.Attach(m_plugin->Module());
    const TResponses responses = m_plugin->Ask(L"Get-HardwareInfo");
    if (categories) *categories = responses.size();
    CStringW health = L"no battery";
    for (const auto& response : responses) {
      const auto& hardware = static_cast<const CHardwareInfoResponse&>(*response);
      if (hardware.category != Battery_Item) continue;
      EXPECT_EQ((*hardware.batteries.at(0))[TBatteryItem::kWear].value, L"55.00 %");
      health = (*hardware.batteries.at(0))[TBatteryItem::kHealth].value;
    }
    return health;
  }

  CTestServer server{L"localhost"};

 private:
  std::unique_ptr<CLoadedPlugin> m_plugin;  // Loaded once the deployment is in place.
};

TEST_F(BatteryVerdict, AsksTheWarrantyServiceWithTheWrappersTokenOnceAndThenTheRegistry) {
  InstallDeployment("localhost:" + std::to_string(server.Port()));
  server.Answer(kWarrantyPath, {.body = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20 08:00:00"}]})"});

  EXPECT_EQ(ReportedHealth(), L"bad");
  ASSERT_EQ(server.Requests().size(), 1u);
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kWarrantyPath);
  EXPECT_EQ(sent.body, R"({"access_token":"secret-local-token","sn":"PF3KX7Q2"})"
                       "\n");
  EXPECT_EQ(GetRegistryValue(HKEY_LOCAL_MACHINE, kWarrantyKey, L"ProductDate"), L"2019-05-20");

  EXPECT_EQ(ReportedHealth(), L"bad");
  EXPECT_EQ(server.Requests().size(), 1u) << "the second report answers from the registry";
}

TEST_F(BatteryVerdict, CountsTheBatteryGoodWhenTheServiceIsDown) {
  InstallDeployment("localhost:" + std::to_string(server.Port()));
  server.Answer(kWarrantyPath, {.status = 503, .body = "busy"});
  EXPECT_EQ(ReportedHealth(), L"good");
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(GetRegistryValue(HKEY_LOCAL_MACHINE, kWarrantyKey, L"ProductDate"), L"<absent>");
}

TEST_F(BatteryVerdict, AnswersEveryCategoryWithinTheDeadlineWhenTheServiceTrickles) {
  // A byte every 20 s: no read waits long enough for its time-out of 30 s to end it.
  constexpr DWORD kTrickleMs = 20'000;
  InstallDeployment("localhost:" + std::to_string(server.Port()));
  server.Answer(kWarrantyPath,
                {.body = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20"}]})", .trickleMs = kTrickleMs});

  LoadPlugin();
  ULONGLONG start = GetTickCount64();
  size_t categories = 0;
  EXPECT_EQ(ReportedHealth(&categories), L"good");
  const ULONGLONG trickled = GetTickCount64() - start;
  EXPECT_EQ(categories, 9u);
  EXPECT_EQ(GetRegistryValue(HKEY_LOCAL_MACHINE, kWarrantyKey, L"ProductDate"), L"<absent>");
  // The report has let go of the plug-in, and the next one asks again.
  server.Answer(kWarrantyPath, {.body = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20"}]})"});
  start = GetTickCount64();
  EXPECT_EQ(ReportedHealth(&categories), L"bad");
  const ULONGLONG sound = GetTickCount64() - start;
  EXPECT_EQ(categories, 9u);
  // The deadline of 60 s; under Wine a read under way then waits for its next byte, however its handles
  // are closed; and what a report with a sound service takes, which a busy machine stretches. Without the
  // deadline the trickle would hold the report for a quarter of an hour.
  EXPECT_GE(trickled, 60'000u);
  EXPECT_LT(trickled, 60'000u + kTrickleMs + 2 * sound) << "a report with a sound service took " << sound << " ms";
}

TEST_F(BatteryVerdict, CountsTheBatteryGoodWhenNoServiceIsConfigured) {
  InstallDeployment("");
  EXPECT_EQ(ReportedHealth(), L"good");
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
