#include <windows.h>

#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <json/reader.h>
#include <openssl/sha.h>

#include "Common/text/Convert.h"
#include "biz/DriverManager.h"
#include "biz/Evaluation.h"
#include "tests/biz/ResultRecorder.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr char kSerial[] = "PF3KX7Q2";  // The simulated laptop's.

std::string SaltedSha256(const std::string& text) {
  const std::string salted = kTestSalt + text;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(salted.data()), salted.size(), digest);
  std::string hex;
  for (const unsigned char byte : digest) {
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02x", byte);
    hex += digits;
  }
  return hex;
}

using CRecordingCallback = CResultRecorder<TfrequencyResult>;

// The simulated laptop with a logged-in host whose records name the four services on loopback.
class EvaluationTest : public testing::Test {
 protected:
  EvaluationTest() {
    InstallSettings();
    for (const char* key : {"EvaluationsV2", "AuxiliaryV2", "FrequencyV2", "SecurityNumV2"}) {
      host.apis[key] = {WideToUtf8(server.Url(std::string("/") + key)), TApiInfo::kPost};
    }
  }

  void Answer(const char* key, std::string body, int status = 200) {
    server.Answer(std::string("/") + key, {.status = status, .body = std::move(body)});
  }
  Json::Value SentBody(size_t index = 0) const {
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(server.Requests().at(index).body, root, false));
    return root;
  }

  CTestServer server;
  CAttachedHost host;
  IDriverManager& manager = GetDriverManager();

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(EvaluationTest, ReportsTheCheckUpWithWhoAsksAndReadsTheFrequency) {
  Answer("EvaluationsV2", R"({"data":{"frequency":90}})");
  TEvaluationInfo info{
      .memory = 8, .driver = 3, .garbage = 1234, .score = 91, .result = L"良好", .version = "5.1", .step = 2};
  TfrequencyResult result;
  ASSERT_TRUE(manager.SyncEvaluationsV2(&info, &result));
  EXPECT_EQ(result.frequency, 90);
  EXPECT_EQ(result.raw, L"{\"data\":{\"frequency\":90}}");

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/EvaluationsV2");
  EXPECT_EQ(sent.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_THAT(sent.body, StartsWith(R"({"access_token":"secret-host-token","cts_token":"secret-cts-token","data":{)"));
  EXPECT_THAT(sent.body, testing::EndsWith("},\"key_id\":\"1\"}\n"));
  // U+826F U+597D are the result's two characters.
  EXPECT_THAT(sent.body, HasSubstr(R"("metadata":{"driver":3,"hdd":{"garbage":1234},"memory":8},)"));
  EXPECT_THAT(sent.body, HasSubstr(R"("score":{"summary":{"result":"\u826f\u597d","score":91,"version":"5.1"}},)"));

  const Json::Value data = SentBody()["data"];
  EXPECT_THAT(data.getMemberNames(),
              testing::ElementsAre("ensn", "enuid", "enusername", "metadata", "mt", "rm", "score", "sn", "st", "step"));
  EXPECT_EQ(DecryptField(data["enuid"].asString()), "10042");
  EXPECT_EQ(DecryptField(data["enusername"].asString()), "user@example.test");
  EXPECT_EQ(DecryptField(data["ensn"].asString()), kSerial);
  EXPECT_EQ(data["sn"].asString(), SaltedSha256(kSerial));
  EXPECT_EQ(data["st"].asString(), "secret-ticket");
  EXPECT_EQ(data["rm"].asString(), kTestRealm);
  EXPECT_EQ(data["mt"].asString(), "Notebook");
  EXPECT_EQ(data["step"].asString(), "2");
}

TEST_F(EvaluationTest, SendsDashesForNobodyAndTheFirstStepForAnyOtherStep) {
  Answer("EvaluationsV2", "{}");
  Answer("AuxiliaryV2", "{}");
  host.loggedIn = false;
  for (const int step : {0, 1, 3}) {
    TEvaluationInfo info{.step = step};
    TfrequencyResult result;
    ASSERT_TRUE(manager.SyncEvaluationsV2(&info, &result));
    EXPECT_EQ(result.frequency, 180);
  }
  TEvaluationInfo info{.come_from = "tray"};
  TfrequencyResult result;
  ASSERT_TRUE(manager.SyncAuxiliaryV2(&info, &result));

  for (size_t index = 0; index < 4; ++index) {
    const Json::Value data = SentBody(index)["data"];
    EXPECT_EQ(DecryptField(data["enuid"].asString()), "-");
    EXPECT_EQ(data["st"].asString(), "-");
    EXPECT_EQ(DecryptField(data["enusername"].asString()), "-");
    if (index < 3) {
      EXPECT_EQ(data["step"].asString(), "1");
    }
  }
  const Json::Value auxiliary = SentBody(3);
  EXPECT_EQ(server.Requests().at(3).target, "/AuxiliaryV2");
  EXPECT_EQ(auxiliary["data"]["come_from"].asString(), "tray");
  EXPECT_THAT(auxiliary["data"].getMemberNames(),
              testing::ElementsAre("come_from", "ensn", "enuid", "enusername", "mt", "rm", "sn", "st"));
  EXPECT_THAT(auxiliary.getMemberNames(), testing::ElementsAre("access_token", "cts_token", "data", "key_id"));
}

TEST_F(EvaluationTest, SendsTheCallersCodePageTextsAsUtf8) {
  // The caller's narrow texts are in its thread's code page, here that of simplified Chinese.
  const LCID previous = GetThreadLocale();
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT)));
  Answer("EvaluationsV2", "{}");
  Answer("AuxiliaryV2", "{}");
  // U+4E2D U+6587 in code page 936.
  TEvaluationInfo info{.version = "\xD6\xD0", .come_from = "\xCE\xC4"};
  TfrequencyResult result;
  const bool evaluated = manager.SyncEvaluationsV2(&info, &result);
  const bool started = manager.SyncAuxiliaryV2(&info, &result);
  SetThreadLocale(previous);
  ASSERT_TRUE(evaluated && started);

  EXPECT_EQ(SentBody(0)["data"]["score"]["summary"]["version"].asString(), "\xE4\xB8\xAD");
  EXPECT_EQ(SentBody(1)["data"]["come_from"].asString(), "\xE6\x96\x87");
}

TEST_F(EvaluationTest, AsksTheFrequencyAndTheSecurityCountWithTheHostsTokens) {
  Answer("FrequencyV2", R"({"data":{"frequency":"45"}})");
  TfrequencyResult result;
  ASSERT_TRUE(manager.SyncFrequencyV2(&result));
  EXPECT_EQ(result.frequency, 180) << "a text is no number";
  EXPECT_EQ(server.Requests().at(0).body,
            "{\"access_token\":\"secret-host-token\",\"cts_token\":\"secret-cts-token\",\"key_id\":\"1\"}\n");

  Answer("SecurityNumV2", R"({"data":[{"intercepNum":7}]})");
  CRecordingCallback callback;
  manager.AsyncSecurityNumV2(&callback);
  ASSERT_TRUE(callback.arrived.Wait());
  EXPECT_EQ(callback.code, 0);
  ASSERT_TRUE(callback.record);
  EXPECT_EQ(callback.record->frequency, 7);
  EXPECT_EQ(server.Requests().at(1).body, "{\"access_token\":\"secret-host-token\"}\n");
}

TEST(EvaluationAnswers, KeepTheRawTextAndTakeOnlyANumberThatConverts) {
  const struct {
    int32_t (*parse)(const std::string&, TfrequencyResult*);
    const char* answer;
    int32_t code;
    int32_t frequency;
  } cases[] = {
      {ParseFrequencyResult, R"({"data":{"frequency":90}})", 0, 90},
      {ParseFrequencyResult, R"({"data":{}})", 0, 180},
      {ParseFrequencyResult, R"({"data":{"frequency":{"x":1}}})", 0, 180},
      {ParseFrequencyResult, R"({"data":{"frequency":12.7}})", 0, 12},
      {ParseFrequencyResult, R"({"data":[1]})", 0, 180},
      {ParseFrequencyResult, "not JSON", 1, 180},
      {ParseSecurityNumResult, R"({"data":[{"intercepNum":5},{"intercepNum":6}]})", 0, 5},
      {ParseSecurityNumResult, R"({"data":{"intercepNum":5}})", 0, 180},
      {ParseSecurityNumResult, R"({"data":[]})", 0, 180},
      {ParseSecurityNumResult, "[[[[", 1, 180},
  };
  for (const auto& [parse, answer, code, frequency] : cases) {
    TfrequencyResult result;
    EXPECT_EQ(parse(answer, &result), code) << answer;
    EXPECT_EQ(result.frequency, frequency) << answer;
    EXPECT_EQ(result.raw, Utf8ToWide(answer)) << answer;
  }
  TfrequencyResult result;
  EXPECT_EQ(ParseFrequencyResult(std::string(100000, '['), &result), 1) << "too deep counts as not JSON";
}

TEST_F(EvaluationTest, AnswersFalseWhenTheExchangeFailsOrTheAnswerIsNotJson) {
  Answer("FrequencyV2", "{}", 404);
  TfrequencyResult result;
  result.frequency = 7;
  EXPECT_FALSE(manager.SyncFrequencyV2(&result));
  EXPECT_EQ(result.raw, L"");

  Answer("FrequencyV2", "<html>busy</html>");
  EXPECT_FALSE(manager.SyncFrequencyV2(&result));
  EXPECT_EQ(std::tuple(result.frequency, result.raw), std::tuple(7, CStringW(L"<html>busy</html>")));

  host.apis.erase("FrequencyV2");
  EXPECT_FALSE(manager.SyncFrequencyV2(&result));
  g_pHostServices = nullptr;
  TEvaluationInfo info;
  EXPECT_FALSE(manager.SyncEvaluationsV2(&info, &result));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(EvaluationTest, SendsNoIdentityInTheClearWithoutTheDeploymentKey) {
  Json::Value settings = MakeSettings();
  settings.removeMember("rc4Key");
  InstallSettings(settings);
  Answer("EvaluationsV2", "{}");
  TEvaluationInfo info;
  TfrequencyResult result;
  EXPECT_FALSE(manager.SyncEvaluationsV2(&info, &result));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(EvaluationTest, CallsBackOnceOnTheWorkerThreadWithTheOutcome) {
  Answer("EvaluationsV2", "{}", 404);
  Answer("AuxiliaryV2", "not JSON");
  Answer("FrequencyV2", R"({"data":{"frequency":30}})");
  TEvaluationInfo info;
  // Nobody to call back is no reason to leave the answer unread.
  manager.AsyncFrequencyV2(nullptr);

  CRecordingCallback missing;
  manager.AsyncEvaluationsV2(&info, &missing);
  ASSERT_TRUE(missing.arrived.Wait());
  EXPECT_NE(missing.thread, GetCurrentThreadId());
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.heldInt, 0);

  CRecordingCallback garbled;
  manager.AsyncAuxiliaryV2(&info, &garbled);
  ASSERT_TRUE(garbled.arrived.Wait());
  EXPECT_EQ(garbled.code, 1);
  ASSERT_TRUE(garbled.record);
  EXPECT_EQ(std::tuple(garbled.record->frequency, garbled.record->raw), std::tuple(180, CStringW(L"not JSON")));

  CRecordingCallback answered;
  manager.AsyncFrequencyV2(&answered);
  ASSERT_TRUE(answered.arrived.Wait());
  EXPECT_NE(answered.thread, GetCurrentThreadId());
  EXPECT_EQ(answered.code, 0);
  ASSERT_TRUE(answered.record);
  EXPECT_EQ(answered.record->frequency, 30);

  for (const CRecordingCallback* callback : {&missing, &garbled, &answered}) EXPECT_EQ(callback->calls, 1);
}

TEST_F(EvaluationTest, SendsNothingAndNeverCallsBackWithoutAHostOrItsRecord) {
  Answer("FrequencyV2", "{}");
  host.apis.erase("SecurityNumV2");
  CRecordingCallback unlisted;
  manager.AsyncSecurityNumV2(&unlisted);

  g_pHostServices = nullptr;
  TEvaluationInfo info;
  CRecordingCallback hostless;
  manager.AsyncEvaluationsV2(&info, &hostless);

  // A request that does go out is answered after anything the two would have done.
  g_pHostServices = &host;
  CRecordingCallback later;
  manager.AsyncFrequencyV2(&later);
  ASSERT_TRUE(later.arrived.Wait());
  EXPECT_EQ(unlisted.calls + hostless.calls, 0);
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
