#include <windows.h>

#include <gmock/gmock.h>
#include <json/reader.h>

#include "Common/identity/AdapterAddresses.h"
#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "biz/Accounts.h"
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
using testing::StartsWith;

constexpr char kLoginPath[] = "/api/oid/v2/login";
constexpr char kCheckPath[] = "/api/oid/v1/findUserByEmail";
constexpr char kAutoPath[] = "/api/oid/v2/getAutoAccount";
constexpr char kSerialPath[] = "/api/oid/v1/GetOneCodeBySN";
constexpr char kQuickPath[] = "/api/v5/micro/id/g";
constexpr char kSerial[] = "PF3KX7Q2";  // The simulated laptop's.
constexpr wchar_t kQuickKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\QuickAccInfo";

constexpr char kLoggedIn[] = R"({"err_code":0,"data":{"which_code":5,"password":"pw"},
    "oid_data":{"status":"1","message":"\u6b22\u8fce","data":{"loginToken":"LT","accountId":-9007199254740993,
    "st":"ST"}}})";

std::string QuickAccountRecord(const std::string& url) {
  return R"(<suite version="7"><Globle><API>{"GetQuickAccInfo": {"Url": ")" + url +
         R"(", "Method": "get"}}</API></Globle></suite>)";
}

auto Fields(const TLoginResult& result) {
  return std::tuple(result.loginToken, result.st, result.accountId, result.message, result.which_code, result.account,
                    result.password);
}

// The members of a body that travel in the clear beside "en_data" and again inside it.
std::string WithoutStandardFields(const std::string& body) {
  Json::Value fields;
  Json::Reader().parse(body, fields);
  for (const char* name : {"access_token", "cts_token", "key_id", "en_data"}) fields.removeMember(name);
  return WriteJson(fields);
}

std::string Member(const TRecordedRequest& request, const char* name) {
  return CJsonView::ParseOrNull(request.body)[name].AsText().value_or("<absent>");
}

// The simulated laptop, with a local Windows account, and the account service on loopback over HTTPS at its
// built-in address.
class AccountsTest : public testing::Test {
 protected:
  AccountsTest() {
    InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
    SetOverride(L"disablemicrosoftaccount", L"1");
  }

  void Answer(const char* path, std::string body, int status = 200) {
    server.Answer(path, {.status = status, .body = std::move(body)});
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const TRecordedRequest& request : server.Requests()) targets.push_back(request.target);
    return targets;
  }

  IDriverManager& manager = GetDriverManager();
  CTestServer server{L"localhost"};

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(AccountsTest, LoginSendsTheDeviceInTheClearAndEncryptedAndReadsBothDataMembers) {
  Answer(kLoginPath, kLoggedIn);
  TLoginResult result;
  ASSERT_TRUE(manager.DeviceIdLogin2("secret-token", L"Someone@Example.test", &result, 0));
  EXPECT_EQ(Fields(result), std::tuple(CStringW(L"LT"), CStringW(L"ST"), CStringW(L"-9007199254740993"),
                                       CStringW(L"欢迎"), 5, CStringW(L"Someone@Example.test"), CStringW(L"pw")));

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(std::tuple(sent.method, sent.target, sent.Header("Content-Type")),
            std::tuple("POST", kLoginPath, "application/json; charset=utf-8"));
  const CJsonView body = CJsonView::ParseOrNull(sent.body);
  EXPECT_THAT(body.MemberNames(), ElementsAre("access_token", "channel", "channelId", "cts_token", "deviceId", "email",
                                              "en_data", "key_id", "mac", "mt", "source", "version"));
  EXPECT_EQ(body["access_token"].Text(), "secret-token");
  EXPECT_EQ(body["key_id"].Text(), "1");
  EXPECT_EQ(body["email"].Text(), "Someone@Example.test");
  EXPECT_EQ(body["deviceId"].Text(), kSerial);
  EXPECT_EQ(body["source"].Int(), 0) << "a JSON number";
  EXPECT_EQ(body["mt"].Text(), WideToUtf8(GetMachineType()));
  EXPECT_EQ(body["channel"].Text(), WideToUtf8(GetChannel()));
  EXPECT_EQ(body["version"].Text(), WideToUtf8(GetClientVersion()));
  CStringW mac;
  GetMacAddress(mac);
  EXPECT_EQ(body["mac"].Text(), WideToUtf8(mac));
  EXPECT_THAT(DecryptField(body["cts_token"].Text().value_or("")), StartsWith(std::string(kSerial) + "||"));
  EXPECT_EQ(DecryptField(body["en_data"].Text().value_or("")), WithoutStandardFields(sent.body));
}

TEST_F(AccountsTest, LoginNamesTheCallerInTheChannel) {
  Answer(kLoginPath, kLoggedIn);
  const struct {
    int32_t source;
    const char* channel;
  } cases[] = {
      {0, "assistant.example:welcome:welcome"}, {1, "assistant.example:welcome:service"},
      {2, "assistant.example:welcome:tdw"},     {3, "assistant.example:welcome"},
      {-1, "assistant.example:welcome"},
  };
  for (const auto& [source, channel] : cases) {
    TLoginResult result;
    manager.DeviceIdLogin2("t", L"a@b.c", &result, source);
    const TRecordedRequest sent = server.Requests().back();
    EXPECT_EQ(Member(sent, "channelId"), channel) << source;
    EXPECT_EQ(Member(sent, "source"), std::to_string(source));
  }
}

TEST_F(AccountsTest, LoginDemandsAnIntegerCodeAndAWholeAccountAndKeepsWhatTheAnswerLacks) {
  const struct {
    int status;
    const char* body;
    bool ok;
    int which;
    const wchar_t* accountId;
    const wchar_t* password;
  } answers[] = {
      {200, R"({"err_code":0,"oid_data":{"status":"1","data":{"accountId":42}}})", true, 2, L"42", L"kept"},
      {200,
       R"({"err_code":0,"data":{"which_code":"5","password":7},"oid_data":{"status":"1","data":{"accountId":"42"}}})",
       true, 2, L"", L"kept"},
      {200, R"({"err_code":"0","oid_data":{"status":"1","data":{}}})", false, 2, L"", L"kept"},
      {200, R"({"err_code":1,"oid_data":{"status":"1","data":{}}})", false, 2, L"", L"kept"},
      {200, R"({"err_code":0,"oid_data":{"status":1,"data":{}}})", false, 2, L"", L"kept"},
      {200, R"({"err_code":0,"oid_data":{"status":"1","data":"LT"}})", false, 2, L"", L"kept"},
      {200, R"({"err_code":0,"oid_data":[]})", false, 2, L"", L"kept"},
      {200, "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", false, 2, L"", L"kept"},
      {500, kLoggedIn, false, 2, L"", L"kept"},
  };
  for (const auto& [status, body, ok, which, accountId, password] : answers) {
    Answer(kLoginPath, body, status);
    TLoginResult result;
    result.password = L"kept";
    EXPECT_EQ(manager.DeviceIdLogin2(nullptr, L"a@b.c", &result, 1), ok) << body;
    EXPECT_EQ(std::tuple(result.which_code, result.accountId, result.password, result.account),
              std::tuple(which, CStringW(accountId), CStringW(password), CStringW(L"a@b.c")))
        << body;
  }
  EXPECT_EQ(Member(server.Requests().at(0), "access_token"), "") << "a null token is the empty text";
}

TEST_F(AccountsTest, GeneratedAccountGetsTheDeviceDomainUnlessItNamesOne) {
  const struct {
    const char* body;
    bool ok;
    const wchar_t* account;
    const wchar_t* password;
  } answers[] = {
      {R"({"err_code":0,"data":{"account":"d123","password":"pw"}})", true, L"d123@devices.example", L"pw"},
      {R"({"err_code":0,"data":{"account":"d@x.test","password":5}})", true, L"d@x.test", L""},
      {R"({"err_code":0,"data":{"account":5}})", false, L"", L""},
      {R"({"err_code":2,"data":{"account":"d123"}})", false, L"", L""},
  };
  for (const auto& [body, ok, account, password] : answers) {
    Answer(kAutoPath, body);
    TLoginResult result;
    EXPECT_EQ(manager.GenDeviceId2("t", &result), ok) << body;
    EXPECT_EQ(std::tuple(result.account, result.password), std::tuple(CStringW(account), CStringW(password))) << body;
  }
  EXPECT_THAT(ReadLog(), Contains("[INF] password 非字符串"));

  const TRecordedRequest sent = server.Requests().at(0);
  const CJsonView body = CJsonView::ParseOrNull(sent.body);
  EXPECT_THAT(body.MemberNames(), ElementsAre("access_token", "channel", "cts_token", "deviceId", "deviceType",
                                              "en_data", "key_id", "mac", "mt", "version"));
  EXPECT_EQ(body["deviceType"].Text(), "N") << "the laptop has a battery";
  EXPECT_EQ(DecryptField(body["en_data"].Text().value_or("")), WithoutStandardFields(sent.body));
}

TEST_F(AccountsTest, CheckTakesOnlyTheTextsOneAndZero) {
  const struct {
    const char* body;
    bool ok;
    int32_t absent;
  } answers[] = {
      {R"({"status":"1"})", true, 0},   {R"({"status":"0","err_code":5})", true, 1}, {R"({"status":1})", false, -1},
      {R"({"status":"2"})", false, -1}, {R"({"data":{"status":"1"}})", false, -1},   {"not JSON", false, -1},
  };
  for (const auto& [body, ok, absent] : answers) {
    Answer(kCheckPath, body);
    int32_t found = -1;
    EXPECT_EQ(manager.DeviceIdCheck("t", L"名@example.test", &found), ok) << body;
    EXPECT_EQ(found, absent) << body;
  }
  EXPECT_EQ(server.Requests().at(0).body, "{\"access_token\":\"t\",\"email\":\"\\u540d@example.test\"}\n");
}

TEST_F(AccountsTest, SerialNumberAccountIsKeptAsTheServiceNamesIt) {
  Answer(kSerialPath, R"({"err_code":0,"data":{"account":"sn-account","password":"pw"}})");
  TLoginResult result;
  ASSERT_TRUE(manager.GetOneCodeBySN("t", &result));
  EXPECT_EQ(std::tuple(result.account, result.password), std::tuple(CStringW(L"sn-account"), CStringW(L"pw")));
  EXPECT_EQ(server.Requests().at(0).body, std::string(R"({"access_token":"t","deviceId":")") + kSerial + "\"}\n");
}

TEST_F(AccountsTest, WithALocalWindowsAccountTheGeneratedOneLogsInAndIsChecked) {
  Answer(kAutoPath, R"({"err_code":0,"data":{"account":"d123","password":"pw"}})");
  Answer(kCheckPath, R"({"status":"1"})");
  Answer(kLoginPath, kLoggedIn);
  TLoginResult result;
  ASSERT_TRUE(manager.LoginWithWindowsAccount("t", &result, 2));
  EXPECT_EQ(result.account, L"d123@devices.example");
  int32_t absent = -1;
  ASSERT_TRUE(manager.CheckWindowsAccount("t", &absent));
  EXPECT_EQ(absent, 0);
  EXPECT_THAT(Targets(), ElementsAre(kAutoPath, kLoginPath, kAutoPath, kCheckPath));
  EXPECT_EQ(Member(server.Requests()[1], "email"), "d123@devices.example");
  EXPECT_EQ(Member(server.Requests()[3], "email"), "d123@devices.example");
  EXPECT_THAT(ReadLog(), Contains("[INF] 微软账号"));

  Answer(kAutoPath, "{}");
  EXPECT_FALSE(manager.LoginWithWindowsAccount("t", &result, 2));
  EXPECT_FALSE(manager.CheckWindowsAccount("t", &absent));
  EXPECT_EQ(server.Requests().size(), 6u);
}

TEST_F(AccountsTest, WelcomePageSignsInWhileShownUnlessTheAccountIsKnownAbsent) {
  Answer(kAutoPath, R"({"err_code":0,"data":{"account":"d123"}})");
  Answer(kLoginPath, kLoggedIn);
  TLoginResult result;
  EXPECT_FALSE(manager.WelcomePageLogin("t", &result));
  PutRegistryDword(HKEY_CURRENT_USER, L"Software\\Ostrel\\Tidewatch\\WelcomePage", L"Show", 0);
  EXPECT_FALSE(manager.WelcomePageLogin("t", &result));
  EXPECT_TRUE(server.Requests().empty());

  PutRegistryDword(HKEY_CURRENT_USER, L"Software\\Ostrel\\Tidewatch\\WelcomePage", L"Show", 1);
  Answer(kCheckPath, R"({"status":"0"})");
  EXPECT_FALSE(manager.WelcomePageLogin("t", &result));
  EXPECT_THAT(Targets(), ElementsAre(kAutoPath, kCheckPath));

  // A check that fails altogether signs in, as one that found the account does.
  Answer(kCheckPath, "{}", 503);
  ASSERT_TRUE(manager.WelcomePageLogin("t", &result));
  EXPECT_EQ(Targets().back(), kLoginPath);
  EXPECT_EQ(Member(server.Requests().back(), "channelId"), "assistant.example:welcome:welcome");
}

TEST_F(AccountsTest, OnlyTheConfigurationsRecordMovesTheService) {
  CTestServer elsewhere;
  elsewhere.Answer("/check", {.body = R"({"status":"1"})"});
  PutFile(L"c:\\config.xml", R"(<suite version="7"><Globle><API>{
      "DeviceIdCheck": {"Url": ")" +
                                 WideToUtf8(elsewhere.Url("/check")) +
                                 R"(", "Method": "get"}}</API></Globle></suite>)");
  CAttachedHost host;
  host.apis["DeviceIdCheck"] = {WideToUtf8(server.Url("/host")), TApiInfo::kPost};
  int32_t absent = -1;
  EXPECT_TRUE(manager.DeviceIdCheck("t", L"a@b.c", &absent));
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_EQ(elsewhere.Requests()[0].method, "GET");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AccountsTest, QuickAccountIsKeptInTheRegistryWhateverTheServiceAnswers) {
  CAttachedHost host;
  Answer(kQuickPath, R"({"data":{"user_name":"\u540d","uid":"u1","user_type":3}})");
  EXPECT_TRUE(manager.GetQuickAccInfo(nullptr));
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kQuickKey, L"uname"), L"名");
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kQuickKey, L"uid"), L"u1");
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kQuickKey, L"utype"), L"dword:3");

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(std::tuple(sent.method, sent.Header("Content-Type")),
            std::tuple("POST", "application/json; charset=utf-8"));
  const CJsonView body = CJsonView::ParseOrNull(sent.body);
  EXPECT_THAT(body.MemberNames(), ElementsAre("access_token", "cts_token", "en_basedata", "en_data", "key_id"));
  EXPECT_EQ(body["access_token"].Text(), "secret-host-token") << "the host's, for a null token";
  EXPECT_EQ(DecryptField(body["en_data"].Text().value_or("")), R"({"device_type":"N"})");
  EXPECT_THAT(DecryptField(body["en_basedata"].Text().value_or("")),
              StartsWith(std::string(R"({"sn":")") + kSerial + "\""));

  // Answers that carry nothing change nothing, and only a failed exchange answers false.
  for (const char* nothing : {R"({"data":{"user_name":1,"uid":null,"user_type":"3"}})", R"({"data":null})", "<html>"}) {
    Answer(kQuickPath, nothing);
    EXPECT_TRUE(manager.GetQuickAccInfo("")) << nothing;
  }
  Answer(kQuickPath, R"({"data":{"uid":"u2"}})", 500);
  EXPECT_FALSE(manager.GetQuickAccInfo(""));
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kQuickKey, L"uid"), L"u1");
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kQuickKey, L"utype"), L"dword:3");
  EXPECT_EQ(Member(server.Requests().back(), "access_token"), "") << "an empty token is the caller's";
}

TEST_F(AccountsTest, QuickAccountTakesOnlyARecordWithAUrlAndAlwaysPosts) {
  CTestServer elsewhere;
  elsewhere.Answer("/quick", {.body = "{}"});
  PutFile(L"c:\\config.xml", QuickAccountRecord(WideToUtf8(elsewhere.Url("/quick"))));
  EXPECT_TRUE(manager.GetQuickAccInfo("t"));
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_EQ(elsewhere.Requests()[0].method, "POST");
}

// A record's empty URL leaves the built-in address.
TEST(Accounts, DesktopWithoutABatteryIsADesktop) {
  PutFile(L"c:\\config.xml", QuickAccountRecord(""));
  const CAttachedMachine machine(SourcePath(L"tests\\machines\\desktop.json"));
  CTestServer server(L"localhost");
  InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
  server.Answer(kQuickPath, {.body = "{}"});
  EXPECT_TRUE(GetDriverManager().GetQuickAccInfo("t"));
  EXPECT_EQ(DecryptField(CJsonView::ParseOrNull(server.Requests().at(0).body)["en_data"].Text().value_or("")),
            R"({"device_type":"D"})");
}

TEST(Accounts, NothingIsSentWithoutTheServicesHost) {
  InstallSettings(MakeSettings());
  TLoginResult result;
  int32_t absent = -1;
  EXPECT_FALSE(GetDriverManager().DeviceIdLogin2("t", L"a@b.c", &result, 0));
  EXPECT_EQ(result.account, L"a@b.c") << "set before anything is sent";
  EXPECT_FALSE(GetDriverManager().DeviceIdCheck("t", L"a@b.c", &absent));
  EXPECT_EQ(absent, -1);
  EXPECT_FALSE(GetDriverManager().GetQuickAccInfo("t"));
}

}  // namespace
