#include <string>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "biz/ServiceCall.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/TestServer.h"

namespace {

TEST(ServiceCall, EncryptsUnderTheDeploymentKeyWithinTheFieldsBuffer) {
  InstallSettings();
  EXPECT_EQ(DecryptField(EncryptIdentifier("").value_or("")), "-");
  EXPECT_EQ(DecryptField(EncryptIdentifier("PF3KX7Q2").value_or("")), "PF3KX7Q2");

  // 1024 bytes hold the Base64 of 765 bytes and its terminator.
  const std::string fits(765, 'r');
  EXPECT_EQ(DecryptField(EncryptRecord(fits).value_or("")), fits);
  EXPECT_EQ(EncryptRecord(fits + "r"), std::nullopt);
  EXPECT_EQ(EncryptIdentifier(std::string(195, 'i')), std::nullopt);
}

TEST(ServiceCall, SendsNoFieldInTheClearWithoutAKey) {
  Json::Value settings = MakeSettings();
  settings.removeMember("rc4Key");
  InstallSettings(settings);
  EXPECT_EQ(EncryptIdentifier("PF3KX7Q2"), std::nullopt);
}

TEST(ServiceCall, TakesTheStandardFieldsFromTheHost) {
  InstallSettings();
  EXPECT_EQ(HostAccessToken() + HostCtsToken() + ServiceTicket(), "");
  EXPECT_EQ(AssistantRealm(), kTestRealm);

  CAttachedHost host;
  EXPECT_EQ(HostAccessToken(), "secret-host-token");
  EXPECT_EQ(HostCtsToken(), "secret-cts-token");
  EXPECT_EQ(ServiceTicket(), "secret-ticket");
  host.realm = "elsewhere.example";
  EXPECT_EQ(ServiceTicket(), "") << "the ticket is asked for the deployment's realm";
}

TEST(ServiceCall, PostsCompactUtf8JsonAndReadsOnlyJsonFromA2xxAnswer) {
  CTestServer server(L"localhost");
  server.Answer("/json", {.body = R"({"err_code":0,"data":{"name":"\u540d"}})"});
  server.Answer("/text", {.body = "<html>busy</html>"});
  server.Answer("/deep", {.body = std::string(100000, '[')});
  server.Answer("/missing", {.status = 404, .body = "{}"});

  Json::Value body;
  body["sn"] = WideToUtf8(L"序列");
  body["access_token"] = "a";
  const auto answer = SendForJson(MakeJsonRequest({server.Url("/json"), TApiInfo::kPost}, body));
  ASSERT_TRUE(answer);
  EXPECT_EQ(WideMember((*answer)["data"], "name"), L"名");
  EXPECT_EQ(WideMember((*answer), "err_code"), L"") << "a number is not a text";

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/json");
  EXPECT_EQ(sent.Header("Content-Type"), "application/json; charset=utf-8");
  // The writer escapes what is not ASCII: U+5E8F U+5217 are the two characters given.
  EXPECT_EQ(sent.body, "{\"access_token\":\"a\",\"sn\":\"\\u5e8f\\u5217\"}\n");

  for (const char* path : {"/text", "/deep", "/missing"}) {
    EXPECT_EQ(SendForJson(MakeJsonRequest({server.Url(path), TApiInfo::kPost}, body)), std::nullopt) << path;
  }
  EXPECT_FALSE(MakeJsonRequest({}, body)) << "nowhere";
  EXPECT_EQ(server.Requests().size(), 4u);
}

TEST(ServiceCall, EscapesOnlyWhatWouldEndAnAppendedValue) {
  EXPECT_EQ(EscapeAppendedValue(std::string_view("a&b=c#d e\t\r\n\x01\x7F%2F+?/\xE5\x90\x8D")),
            "a%26b=c%23d%20e%09%0D%0A%01%7F%2F+?/\xE5\x90\x8D");
  EXPECT_EQ(EscapeAppendedValue(CStringW(L"名 x&y#\x1F\x7F\x80")), L"名%20x%26y%23%1F%7F\x80");
  EXPECT_EQ(EscapeAppendedValue(std::string_view()), "");
}

TEST(ServiceCall, CopiesTextsIntoArraysThatAreAllFreedAlike) {
  EXPECT_STREQ(WideToUtf8Buffer(L"名a").get(),
               "\xE5\x90\x8D"
               "a");
  EXPECT_STREQ(WideToUtf8Buffer(nullptr).get(), "");
  EXPECT_STREQ(Utf8ToWideBuffer("\xE5\x90\x8D"
                                "a")
                   .get(),
               L"名a");
  EXPECT_STREQ(Utf8ToWideBuffer(nullptr).get(), L"");
}

}  // namespace
