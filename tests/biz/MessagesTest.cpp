#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <json/reader.h>

#include "Common/system/Folders.h"
#include "Common/text/Convert.h"
#include "biz/DriverManager.h"
#include "biz/Messages.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr char kMessagePath[] = "/api/v2/messagecenter/message";
constexpr char kLevelPath[] = "/api/v2/function/evaluation";
constexpr char kScorePath[] = "/api/v2/mdb/evaluations/metadata";

Json::Value ParseBody(const std::string& body) {
  Json::Value root;
  EXPECT_TRUE(Json::Reader().parse(body, root, false)) << body;
  return root;
}

std::vector<std::unique_ptr<TMessageInfo>> Owned(const std::vector<TMessageInfo*>& messages) {
  return {messages.begin(), messages.end()};
}

// The simulated laptop, the device service on loopback over HTTPS at its built-in address.
class MessagesTest : public testing::Test {
 protected:
  MessagesTest() { InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port()))); }

  // The requests that reached a path.
  std::vector<TRecordedRequest> At(const std::string& path) const {
    std::vector<TRecordedRequest> found;
    for (const TRecordedRequest& request : server.Requests()) {
      if (request.target == path) found.push_back(request);
    }
    return found;
  }

  std::vector<std::unique_ptr<TMessageInfo>> List(const std::string& answer, bool* ok = nullptr) {
    server.Answer(kMessagePath, {.body = answer});
    std::vector<TMessageInfo*> messages;
    std::string received;
    const bool answered = GetDriverManager().GetMessageList(&messages, "token", "7", "10042", "user", &received);
    if (ok) *ok = answered;
    EXPECT_EQ(received, answer);
    return Owned(messages);
  }

  CTestServer server{L"localhost"};

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(MessagesTest, PostsTheMessageFormatWithItsTextsEscapedAndHandsBackTheAnswer) {
  server.Answer(kMessagePath, {.body = R"({"err_code":0})"});
  std::string answer;
  ASSERT_TRUE(GetDriverManager().PushMsg("tok\"en\\", "type \"a\"", "10042", nullptr, &answer));
  EXPECT_EQ(answer, R"({"err_code":0})");

  const TRecordedRequest sent = At(kMessagePath).at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_THAT(sent.body,
              StartsWith(R"({"level":3,"business_type":"type \"a\"","access_token":"tok\"en\\","cts_token":")"));
  const Json::Value body = ParseBody(sent.body);
  EXPECT_EQ(body.getMemberNames().size(), 6u);
  EXPECT_EQ(body["business_type"].asString(), "type \"a\"");
  EXPECT_EQ(body["access_token"].asString(), "tok\"en\\");
  EXPECT_EQ(body["key_id"].asString(), "1");
  EXPECT_THAT(DecryptField(body["cts_token"].asString()), StartsWith("PF3KX7Q2||"));
  const Json::Value record = ParseBody(DecryptField(body["en_data"].asString()));
  EXPECT_EQ(record["sn"].asString(), "PF3KX7Q2");
  EXPECT_EQ(record["oid"].asString(), "10042");
  EXPECT_EQ(record["user_name"].asString(), "") << "a null text is the empty text";
}

TEST_F(MessagesTest, TakesTheOverrideThenTheRecordThenTheBuiltInAddress) {
  for (const char* path : {"/host/push", "/host/level", "/config/level", "/override/score"}) {
    server.Answer(path, {.body = R"({"err_code":0})"});
  }
  server.Answer(kScorePath, {.body = R"({"err_code":0})"});
  // Only the message centre asks the host; the level and the score ask the configuration alone.
  PutFile(L"c:\\config.xml", "<suite version=\"1\"><Globle><API>{\"ReportLevel\": {\"Url\": \"" +
                                 WideToUtf8(server.Url("/config/level")) +
                                 "\", \"Method\": \"get\"}}</API></Globle></suite>");
  CAttachedHost host;
  host.apis["PushMsg"] = {WideToUtf8(server.Url("/host/push")), TApiInfo::kGet};
  host.apis["ReportLevel"] = {WideToUtf8(server.Url("/host/level")), TApiInfo::kPost};
  host.apis["CalcScore"] = {WideToUtf8(server.Url("/host/score")), TApiInfo::kPost};

  IDriverManager& manager = GetDriverManager();
  std::string answer;
  TScoreMetrics metrics;
  EXPECT_TRUE(manager.PushMsg("t", "1", "", "", &answer));
  EXPECT_TRUE(manager.ReportLevel(1, "t", "1", "", "", nullptr));
  EXPECT_TRUE(manager.CalcScore(&metrics, "t", "", "", &answer));
  SetOverride(L"CalcScore", server.Url("/override/score"));
  EXPECT_TRUE(manager.CalcScore(&metrics, "t", "", "", &answer));

  std::vector<std::string> targets;
  for (const TRecordedRequest& request : server.Requests()) targets.push_back(request.method + " " + request.target);
  EXPECT_THAT(targets, testing::ElementsAre("POST /host/push", "POST /config/level", std::string("POST ") + kScorePath,
                                            "POST /override/score"));
}

TEST_F(MessagesTest, ReportsALevelAndCountsOnlyAnIntegerZeroAsSuccess) {
  const struct {
    int status;
    const char* answer;
    bool ok;
  } cases[] = {
      {200, R"({"err_code":0})", true},  {200, "{}", false},   {200, R"({"err_code":"0"})", false},
      {200, R"({"err_code":2})", false}, {200, "busy", false}, {500, R"({"err_code":0})", false},
  };
  for (const auto& [status, answer, ok] : cases) {
    server.Answer(kLevelPath, {.status = status, .body = answer});
    EXPECT_EQ(GetDriverManager().ReportLevel(5, "t", "b", "10042", "user", nullptr), ok) << answer;
  }
  const TRecordedRequest sent = At(kLevelPath).at(0);
  EXPECT_THAT(sent.body, StartsWith(R"({"level":5,"spec":1,"business_type":"b","access_token":"t","cts_token":")"));
  EXPECT_THAT(sent.body, HasSubstr(R"(","key_id":"1","en_data":")"));
  EXPECT_EQ(ParseBody(sent.body).getMemberNames().size(), 7u);
}

TEST_F(MessagesTest, SendsNothingWithoutADeviceHost) {
  InstallSettings(MakeSettings());
  std::string answer;
  TScoreMetrics metrics;
  std::vector<TMessageInfo*> messages;
  IDriverManager& manager = GetDriverManager();
  EXPECT_FALSE(manager.PushMsg("t", "1", "", "", &answer));
  EXPECT_FALSE(manager.ReportLevel(1, "t", "1", "", "", nullptr));
  EXPECT_FALSE(manager.GetMessageList(&messages, "t", "1", "", "", &answer));
  EXPECT_FALSE(manager.CalcScore(&metrics, "t", "", "", &answer));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(MessagesTest, ListsTheMessagesWhoseIconsCanBeHad) {
  server.Answer("/icons/bell.png", {.body = "PNG bytes"});
  const std::string bellUrl = WideToUtf8(server.Url("/icons/bell.png"));
  const std::string missingUrl = WideToUtf8(server.Url("/icons/missing.png"));
  const std::string answer = R"({"data":[
      {"message_type":101,"message":{"catalog":1,"title":"another kind"}},
      {"message_type":100,"message":null},
      {"message_type":100,"message":{"catalog":1,"title":"\u65e0\u56fe","timestamp":"1700000000"}},
      {"message_type":100,"message":{"catalog":3,"title":"bell","description":"d","button_txt":"go",
          "icon_url":")" + bellUrl +
                             R"(","action":{"type":2,"target":"https://x.example","note":"n"}}},
      {"message_type":100,"message":{"catalog":3,"title":"lost","icon_url":")" +
                             missingUrl + R"("}},
      {"message_type":100,"message":{"catalog":"3","title":"no icon"}},
      {"message_type":"100","message":{"catalog":1,"title":"typed as a text"}}]})";
  bool ok = false;
  const auto messages = List(answer, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(messages.size(), 2u);

  const TMessageInfo& plain = *messages[0];
  EXPECT_EQ(plain.title, L"无图");
  EXPECT_EQ(plain.iconPath, L"");
  EXPECT_EQ(plain.catalog, 1);
  EXPECT_EQ(plain.timestamp, L"1700000000");
  EXPECT_EQ(plain.messageType, 100);

  const TMessageInfo& bell = *messages[1];
  const CStringW iconPath = GetDataFolder() + L"icon\\" + Utf8ToWide(Md5HexOf(bellUrl)) + L".png";
  EXPECT_EQ(bell.iconPath, iconPath);
  EXPECT_EQ(GetFile(iconPath), "PNG bytes");
  EXPECT_EQ(
      std::tuple(bell.title, bell.description, bell.buttonText, bell.target, bell.note),
      std::tuple(CStringW(L"bell"), CStringW(L"d"), CStringW(L"go"), CStringW(L"https://x.example"), CStringW(L"n")));
  EXPECT_EQ(std::tuple(bell.actionType, bell.catalog), std::tuple(2, 3));

  // A second listing uses the icon that is there.
  EXPECT_EQ(List(answer).size(), 2u);
  EXPECT_EQ(At("/icons/bell.png").size(), 1u);

  // An empty file, left by a download that broke off, holds no icon: it is fetched again.
  PutFile(iconPath, "");
  EXPECT_EQ(List(answer).size(), 2u);
  EXPECT_EQ(At("/icons/bell.png").size(), 2u);
  EXPECT_EQ(GetFile(iconPath), "PNG bytes");
}

TEST_F(MessagesTest, ShowsTheWeeklyReportAsTheHomepageProtectionCardInEveryMode) {
  const std::string answer = R"({"err_code":0,"data":[{"message_type":100,"message":{"catalog":1,
      "title":"\u5065\u5eb7\u5468\u62a5","description":"d","button_txt":"b","timestamp":"t",
      "action":{"type":4,"target":"https://x.example","note":"kept"}}}]})";
  for (const DWORD topSpeed : {0u, 1u}) {
    PutRegistryDword(HKEY_CURRENT_USER, L"SOFTWARE\\Ostrel\\TideWatch\\Configs", L"topspeedmode", topSpeed);
    const auto messages = List(answer);
    ASSERT_EQ(messages.size(), 1u);
    const TMessageInfo& card = *messages[0];
    EXPECT_EQ(std::tuple(card.title, card.iconPath, card.buttonText, card.description, card.target),
              std::tuple(CStringW(L"主页防护"), CStringW(L"images\\browserpro.svg"), CStringW(L"立即开启"),
                         CStringW(L"防止主页被恶意篡改"), CStringW()))
        << topSpeed;
    EXPECT_EQ(std::tuple(card.actionType, card.catalog, card.timestamp, card.note),
              std::tuple(0, 20, CStringW(L"t"), CStringW(L"kept")));
  }
}

TEST_F(MessagesTest, AnswersTrueWithoutMessagesForAnUnusableListAndFalseWhenItFails) {
  for (const char* answer : {R"({"err_code":3,"data":[{"message_type":100,"message":{"catalog":1}}]})",
                             R"({"err_code":0,"data":[]})", R"({"data":{"message_type":100}})", "not JSON"}) {
    bool ok = false;
    EXPECT_TRUE(List(answer, &ok).empty()) << answer;
    EXPECT_TRUE(ok) << answer;
  }
  server.Answer(kMessagePath, {.status = 503, .body = "{}"});
  std::vector<TMessageInfo*> messages;
  std::string answer;
  EXPECT_FALSE(GetDriverManager().GetMessageList(&messages, "t", "7", "", "", &answer));
}

TEST_F(MessagesTest, SendsTheEncryptedMetricsAndTakesBackAnIntegerScore) {
  server.Answer(kScorePath, {.body = R"({"err_code":0,"data":{"score":88,"result":"\u826f\u597d"}})"});
  TScoreMetrics metrics{.memory = 8,
                        .lsc_cpu = true,
                        .lsc_disk = false,
                        .drive = 2,
                        .network = true,
                        .software = 40,
                        .safe_service = true,
                        .safe_driver = false,
                        .safe_file = true,
                        .safe_bind = false,
                        .safe_autoProtec = true,
                        .garbage = 1234,
                        .boot = 31,
                        .score = 0,
                        .result = {}};
  std::string answer;
  ASSERT_TRUE(GetDriverManager().CalcScore(&metrics, "tok\"", "10042", "user", &answer));
  EXPECT_EQ(std::tuple(metrics.score, metrics.result), std::tuple(88, CStringW(L"良好")));

  const std::string body = At(kScorePath).at(0).body;
  EXPECT_THAT(body, StartsWith(R"({"access_token":"tok\"","cts_token":")"));
  const Json::Value root = ParseBody(body);
  EXPECT_EQ(root.getMemberNames().size(), 5u);
  EXPECT_EQ(root["key_id"].asString(), "1");
  EXPECT_EQ(ParseBody(DecryptField(root["en_basedata"].asString()))["user_name"].asString(), "user");
  EXPECT_EQ(DecryptField(root["en_data"].asString()),
            R"({"boot":31,"drive":2,"garbage":1234,"lsc_cpu":true,"lsc_disk":false,"memory":8,"network":true,)"
            R"("safe_autoProtec":true,"safe_bind":false,"safe_driver":false,"safe_file":true,"safe_service":true,)"
            R"("software":40})"
            "\n");

  const struct {
    const char* answer;
    bool ok;
  } others[] = {
      {R"({"err_code":0,"data":{"score":"90","result":7}})", true},
      {R"({"err_code":0})", true},
      {R"({"err_code":1,"data":{"score":90,"result":"x"}})", false},
      {R"({"data":{"score":90}})", false},
      {"busy", false},
  };
  for (const auto& [text, ok] : others) {
    server.Answer(kScorePath, {.body = text});
    EXPECT_EQ(GetDriverManager().CalcScore(&metrics, "t", "", "", &answer), ok) << text;
    EXPECT_EQ(std::tuple(metrics.score, metrics.result), std::tuple(88, CStringW(L"良好"))) << text;
  }
}

}  // namespace
