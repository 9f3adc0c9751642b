#include <windows.h>

#include <gmock/gmock.h>

#include "Common/identity/AdapterAddresses.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "biz/DriverManager.h"
#include "biz/Wlan.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr wchar_t kLanIdKey[] = L"Software\\Ostrel\\Tidewatch";
constexpr char kHeartBeatPath[] = "/api/netExt/activation";
constexpr char kStatusPath[] = "/api/netExt/extends";
constexpr char kGranted[] = R"({"err_code":0,"data":{"isExtend":true,"lanId":"LAN-7"}})";

CStringW KeptLanId() { return GetRegistryValue(HKEY_LOCAL_MACHINE, kLanIdKey, L"WlanLanId"); }

// What the host was told of the feature.
std::vector<CStringW> SupportEvents(const CFakeHostServices& host) {
  std::vector<CStringW> events;
  for (const CStringW& event : host.Events()) {
    if (event.Find(L"Business ") == 0) events.push_back(event);
  }
  return events;
}

// The simulated laptop, and the device service on loopback over HTTPS at its built-in address.
class WlanTest : public testing::Test {
 protected:
  WlanTest() {
    InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
    server.Answer(kHeartBeatPath, {.body = R"({"err_code":0})"});
  }

  IDriverManager& manager = GetDriverManager();
  CTestServer server{L"localhost"};

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(WlanTest, HeartBeatQuotesTheTokenAndTheKeptLanIdAndAnswersFalse) {
  EXPECT_FALSE(manager.WlanExpansionHeartBeat("secret-token"));
  PutRegistryText(HKEY_LOCAL_MACHINE, kLanIdKey, L"WlanLanId", L"LAN-3");
  EXPECT_FALSE(manager.WlanExpansionHeartBeat("secret-token"));

  const auto sent = server.Requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].target, "/api/netExt/activation?access_token=secret-token");
  EXPECT_EQ(sent[1].target, "/api/netExt/activation?access_token=secret-token&lanId=LAN-3");
  EXPECT_THAT(ReadLog(), Contains("[INF] Wlan lanId is LAN-3"));
  EXPECT_THAT(ReadLog(), Contains(HasSubstr("heartbeat url:https://localhost:" + std::to_string(server.Port()) +
                                            "/api/netExt/activation?access_token=******&lanId=LAN-3,result:1,"
                                            "response:{\"err_code\":0}")));
  EXPECT_THAT(ReadLog(), Not(Contains(HasSubstr("secret-token"))));
}

TEST_F(WlanTest, HeartBeatEscapesOnlyWhatWouldEndAValue) {
  PutRegistryText(HKEY_LOCAL_MACHINE, kLanIdKey, L"WlanLanId", L"L 1#x");
  manager.WlanExpansionHeartBeat("a&lanId=forged b%2F\t");
  EXPECT_EQ(server.Requests().at(0).target,
            "/api/netExt/activation?access_token=a%26lanId=forged%20b%2F%09&lanId=L%201%23x");
}

TEST_F(WlanTest, HeartBeatSendsNothingWithoutATokenOrForARecordThatIsNotAGet) {
  EXPECT_FALSE(manager.WlanExpansionHeartBeat(nullptr));
  EXPECT_FALSE(manager.WlanExpansionHeartBeat(""));
  CAttachedHost host;
  host.apis["WlanExpansionHeartBeat"] = {"", TApiInfo::kPost};
  EXPECT_FALSE(manager.WlanExpansionHeartBeat("t"));
  EXPECT_TRUE(server.Requests().empty());

  // A record's empty URL leaves the built-in one.
  host.apis["WlanExpansionHeartBeat"] = {"", TApiInfo::kGet};
  EXPECT_FALSE(manager.WlanExpansionHeartBeat("t"));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WlanTest, HeartBeatTakesTheOverrideFileOverAnyRecord) {
  CTestServer elsewhere;
  elsewhere.Answer("/beat", {});
  SetOverride(L"wlanheartbeaturl", elsewhere.Url("/beat"));
  CAttachedHost host;
  host.apis["WlanExpansionHeartBeat"] = {"", TApiInfo::kPost};
  EXPECT_FALSE(manager.WlanExpansionHeartBeat("t"));
  EXPECT_TRUE(server.Requests().empty());
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_EQ(elsewhere.Requests()[0].target, "/beat?access_token=t");
}

TEST_F(WlanTest, StatusPostsTheEncryptedDeviceRecordAndKeepsTheGrantedLanId) {
  server.Answer(kStatusPath, {.body = kGranted});
  CAttachedHost host;
  EXPECT_TRUE(manager.WlanExpansionStatus("secret-token"));

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kStatusPath);
  EXPECT_EQ(sent.Header("Content-Type"), "application/json");
  const CJsonView body = CJsonView::ParseOrNull(sent.body);
  EXPECT_THAT(body.MemberNames(), ElementsAre("access_token", "cts_token", "data", "key_id"));
  EXPECT_EQ(body["access_token"].Text(), "secret-token");
  EXPECT_EQ(body["cts_token"].Text(), "secret-cts-token");
  EXPECT_EQ(body["key_id"].Text(), "1");

  CStringW mac;
  GetMacAddress(mac);
  const std::string record = DecryptField(body["data"].Text().value_or(""));
  EXPECT_EQ(record, R"({"bigdata_version":"","channel":")" + WideToUtf8(GetChannel()) + R"(","client_version":")" +
                        WideToUtf8(GetClientVersion()) + R"(","mac":")" + WideToUtf8(mac) +
                        R"(","mt":"Notebook","sn":"PF3KX7Q2","uid":"10042","user_name":"user@example.test"})"
                        "\n");

  EXPECT_EQ(KeptLanId(), L"LAN-7");
  EXPECT_THAT(SupportEvents(host), ElementsAre(L"Business BB0000 NetDiagnosisView 1 1 NetExpansionSupport=1"));
  EXPECT_THAT(ReadLog(), Contains(HasSubstr(R"(post body:{"access_token":"******","cts_token":"******",)")));
  EXPECT_THAT(ReadLog(), Not(Contains(HasSubstr("secret-"))));
}

TEST_F(WlanTest, StatusRefusedOrUnreadableKeepsTheOlderLanIdAndReportsZero) {
  PutRegistryText(HKEY_LOCAL_MACHINE, kLanIdKey, L"WlanLanId", L"LAN-OLD");
  const struct {
    int status;
    const char* body;
    bool supported;
    const wchar_t* kept;
  } answers[] = {
      {200, R"({"err_code":0,"data":{"isExtend":true}})", true, L"LAN-OLD"},  // Granted without a LAN id.
      {200, R"({"err_code":0,"data":{"isExtend":true,"lanId":""}})", true, L"LAN-OLD"},
      {200, R"({"err_code":0,"data":{"isExtend":1,"lanId":"LAN-1"}})", true, L"LAN-1"},  // Reads as true.
      {200, R"({"err_code":0,"data":{"isExtend":false,"lanId":"LAN-2"}})", false, L"LAN-OLD"},
      {200, R"({"err_code":3,"data":{"isExtend":true,"lanId":"LAN-3"}})", false, L"LAN-OLD"},
      {200, R"({"err_code":"zero","data":{"isExtend":true,"lanId":"LAN-4"}})", false, L"LAN-OLD"},
      {200, R"({"err_code":0,"data":{"isExtend":"yes","lanId":"LAN-5"}})", false, L"LAN-OLD"},
      {200, R"({"err_code":0})", false, L"LAN-OLD"},
      {200, R"([1,2])", false, L"LAN-OLD"},
      {200, "not JSON", false, L"LAN-OLD"},
      {503, kGranted, false, L"LAN-OLD"},
  };
  CAttachedHost host;
  for (const auto& [status, body, supported, kept] : answers) {
    PutRegistryText(HKEY_LOCAL_MACHINE, kLanIdKey, L"WlanLanId", L"LAN-OLD");
    server.Answer(kStatusPath, {.status = status, .body = body});
    const CStringW expectedEvent =
        FormatText(L"Business BB0000 NetDiagnosisView 1 1 NetExpansionSupport=%d", supported ? 1 : 0);
    EXPECT_EQ(manager.WlanExpansionStatus("t"), supported) << body;
    EXPECT_EQ(KeptLanId(), kept) << body;
    EXPECT_EQ(SupportEvents(host).back(), expectedEvent) << body;
  }
  EXPECT_EQ(SupportEvents(host).size(), std::size(answers));
}

TEST_F(WlanTest, StatusWithoutAHostAsksNothingAndTellsNobody) {
  server.Answer(kStatusPath, {.body = kGranted});
  EXPECT_FALSE(manager.WlanExpansionStatus("t"));
  EXPECT_EQ(BuildWlanStatusBody("t"), "");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WlanTest, StatusTakesTheOverrideFileThenTheHostsRecordWithAUrl) {
  CTestServer elsewhere;
  elsewhere.Answer("/record", {.body = kGranted});
  elsewhere.Answer("/override", {.body = R"({"err_code":1})"});
  CAttachedHost host;
  host.apis["WlanExpansionStatus"] = {WideToUtf8(elsewhere.Url("/record")), TApiInfo::kGet};
  EXPECT_TRUE(manager.WlanExpansionStatus("t"));
  EXPECT_EQ(elsewhere.Requests().at(0).method, "POST") << "a record's method is not used";

  SetOverride(L"wlanstatusurl", elsewhere.Url("/override"));
  EXPECT_FALSE(manager.WlanExpansionStatus("t"));
  EXPECT_EQ(elsewhere.Requests().at(1).target, "/override");
  EXPECT_TRUE(server.Requests().empty());
}

TEST(Wlan, StatusWithoutAnAddressSendsNothingAndReportsZero) {
  InstallSettings(MakeSettings());
  CAttachedHost host;
  EXPECT_FALSE(GetDriverManager().WlanExpansionStatus("t"));
  EXPECT_THAT(SupportEvents(host), ElementsAre(L"Business BB0000 NetDiagnosisView 1 1 NetExpansionSupport=0"));
  EXPECT_FALSE(GetDriverManager().WlanExpansionHeartBeat("t"));
}

}  // namespace
