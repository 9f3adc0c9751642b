#include <functional>

#include "biz/Privilege.h"
#include "tests/biz/AccountFixture.h"
#include "tests/biz/ResultRecorder.h"
#include "tests/support/LogReader.h"

namespace {

constexpr wchar_t kPrivilegeKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\PrivilegeInfo";
constexpr char kFormType[] = "application/x-www-form-urlencoded";

CStringW Kept(const wchar_t* name) { return GetRegistryValue(HKEY_CURRENT_USER, kPrivilegeKey, name); }

using CPrivilegeCallback = CResultRecorder<TPrivilegeResult>;

// The privilege and alias services at the addresses of the host's records.
class PrivilegeTest : public AccountTestBase {
 protected:
  PrivilegeTest() {
    host->apis["PrivilegeInfo"] = {WideToUtf8(server.Url("/privilege")), TApiInfo::kGet};
    host->apis["AliasGet"] = {WideToUtf8(server.Url("/alias")), TApiInfo::kGet};
  }

  // The asynchronous form's outcome for this answer.
  CPrivilegeCallback& AskAsynchronously(const std::string& answer, int status = 200) {
    server.Answer("/privilege", {.status = status, .body = answer});
    manager.AsyncPrivilegeInfo(&callback);
    EXPECT_TRUE(callback.arrived.Wait());
    return callback;
  }

  CPrivilegeCallback callback;
};

TEST_F(PrivilegeTest, PostsTheUsersCredentialsAndKeepsTheUsersValues) {
  host->ticket = L"t k&x=1";
  const CStringW face = Picture("/faces/p.png", "PNG p");
  const std::string answer = R"({"data":{"user":{"activity":12,"goldCoin":3,"headimgurl":")" + WideToUtf8(face) +
                             R"(","loginName":"李雷","nickname":"小李"}}})";
  const CPrivilegeCallback& result = AskAsynchronously(answer);
  EXPECT_EQ(result.code, 0);
  ASSERT_TRUE(result.record);
  EXPECT_EQ(result.record->answer, Utf8ToWide(answer));
  for (const CStringW& unused : result.record->reserved) EXPECT_EQ(unused, L"");

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST") << "whatever the record says";
  EXPECT_EQ(sent.Header("Content-Type"), kFormType);
  // As it is, but for what would end a value.
  EXPECT_EQ(sent.body, "ostrelId=10042&token=t%20k%26x=1");

  EXPECT_EQ(Kept(L"activity"), L"dword:12");
  EXPECT_EQ(Kept(L"goldCoin"), L"dword:3");
  const CStringW image = GetDataFolder() + L"headimg\\" + Utf8ToWide(Md5HexOf(WideToUtf8(face))) + L".png";
  EXPECT_EQ(Kept(L"headimgpath"), image);
  EXPECT_EQ(GetFile(image), "PNG p");
  EXPECT_EQ(Kept(L"loginname"), L"李雷");
  EXPECT_EQ(Kept(L"nickname"), L"小李");
  EXPECT_THAT(ReadLog(), testing::IsSupersetOf(std::vector<std::string>{
                             "[INF] parseprivilegeinfo", "[INF] data is not Null", "[INF] activity:12",
                             "[INF] goldCoin:3", "[INF] headimgurl:" + WideToUtf8(face), "[INF] 开始下载头像图片",
                             "[INF] loginName:李雷", "[INF] nickname:小李"}));
  EXPECT_THAT(ReadLog(),
              testing::Each(testing::Not(testing::AnyOf(testing::HasSubstr("t k&x"), testing::HasSubstr("t%20k")))))
      << "the ticket is no log's business";
}

TEST_F(PrivilegeTest, WritesOnlyTheMembersThatAreThereAndCanBeRead) {
  const CPrivilegeCallback& result =
      AskAsynchronously(R"({"data":{"user":{"nickname":"n","activity":{},"goldCoin":"7","loginName":[1],)"
                        R"("headimgurl":")" +
                        WideToUtf8(server.Url("/faces/missing.png")) + R"("}}})");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(Kept(L"nickname"), L"n");
  for (const wchar_t* name : {L"activity", L"goldCoin", L"loginname", L"headimgpath"}) {
    EXPECT_EQ(Kept(name), L"<absent>") << WideToUtf8(name);
  }
}

TEST_F(PrivilegeTest, HandsOverTheRawTextOfAnAnswerThatIsNotJsonAndNothingForAFailedExchange) {
  const CPrivilegeCallback& garbled = AskAsynchronously("<html>busy</html>");
  EXPECT_EQ(garbled.code, 1);
  ASSERT_TRUE(garbled.record);
  EXPECT_EQ(garbled.record->answer, L"<html>busy</html>");

  CPrivilegeCallback failed;
  server.Answer("/privilege", {.status = 404, .body = R"({"data":{"user":{"nickname":"n"}}})"});
  manager.AsyncPrivilegeInfo(&failed);
  ASSERT_TRUE(failed.arrived.Wait());
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.heldInt, 0);
  EXPECT_EQ(Kept(L"nickname"), L"<absent>");
}

TEST_F(PrivilegeTest, AsksNothingWithoutARecordOrALoggedInUserWithATicketAndAnId) {
  const std::function<void()> missing[] = {
      [&] { host->apis.erase("PrivilegeInfo"); },
      [&] { host->loggedIn = false; },
      [&] { host->ticket = L""; },
      [&] { host->ostrelId = ""; },
  };
  for (const auto& take : missing) {
    host.emplace();
    host->apis["PrivilegeInfo"] = {WideToUtf8(server.Url("/privilege")), TApiInfo::kGet};
    take();
    manager.AsyncPrivilegeInfo(&callback);
    EXPECT_FALSE(manager.SyncPrivilegeInfo());
  }
  host.reset();
  manager.AsyncPrivilegeInfo(&callback);
  EXPECT_FALSE(manager.SyncPrivilegeInfo());
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(callback.calls, 0) << "no request, so no callback";
}

TEST_F(PrivilegeTest, BlockingFormStoresTheAnswerUnderTheUsersAccount) {
  host->ticket = L"t k";
  server.Answer("/privilege", {.body = R"({"data":{"user":{"openid":"u-9","activity":5,"nickname":"n"}}})"});
  ASSERT_TRUE(manager.SyncPrivilegeInfo());
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, "ostrelId=10042&token=t%20k") << "percent-encoded as a form";
  EXPECT_EQ(Stored(L"u-9", L"activity"), L"dword:5");
  EXPECT_EQ(Stored(L"u-9", L"nickname"), L"n");
  EXPECT_EQ(Kept(L"nickname"), L"<absent>") << "the asynchronous form's key is not touched";

  for (const TTestAnswer& unusable : {TTestAnswer{.body = "not JSON"}, TTestAnswer{.body = R"({"data":null})"},
                                      TTestAnswer{.status = 500, .body = R"({"data":{"user":{"openid":"u"}}})"}}) {
    server.Answer("/privilege", unusable);
    EXPECT_FALSE(manager.SyncPrivilegeInfo()) << unusable.body;
  }
}

TEST_F(PrivilegeTest, AsksForTheAliasWithTheTicketAndRealm) {
  server.Answer("/alias", {.body = R"({"IdentityInfo":{"Alias":[{"AliasVerified":0,"AliasName":"别名"}]}})"});
  TAliasInfo alias{.verified = true, .name = L"before"};
  ASSERT_TRUE(manager.SyncAliasGet(&alias));
  EXPECT_FALSE(alias.verified);
  EXPECT_EQ(alias.name, L"别名");
  TRecordedRequest sent = server.Requests().back();
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, "/alias?rvtick=secret-ticket&realm=assistant.example");

  server.Answer("/alias", {.body = R"({"IdentityInfo":{"Alias":[{"AliasVerified":2}]}})"});
  host->apis["AliasGet"] = {WideToUtf8(server.Url("/alias?v=1")), TApiInfo::kGet};
  host->loggedIn = false;
  ASSERT_TRUE(manager.SyncAliasGet(&alias));
  EXPECT_TRUE(alias.verified);
  EXPECT_EQ(server.Requests().back().target, "/alias?v=1&rvtick=&realm=assistant.example") << "nobody logged in";

  for (const char* answer : {R"({"IdentityInfo":{"Alias":[]}})", R"({"IdentityInfo":null})", "{}"}) {
    server.Answer("/alias", {.body = answer});
    TAliasInfo untouched{.verified = true, .name = L"kept"};
    EXPECT_TRUE(manager.SyncAliasGet(&untouched)) << answer;
    EXPECT_TRUE(untouched.verified && untouched.name == L"kept") << answer;
  }
  server.Answer("/alias", {.body = "not JSON"});
  EXPECT_FALSE(manager.SyncAliasGet(&alias));

  EXPECT_THAT(ReadLog(), testing::Each(testing::Not(testing::HasSubstr("secret-ticket"))));

  const size_t sentBefore = server.Requests().size();
  host->apis.erase("AliasGet");
  EXPECT_FALSE(manager.SyncAliasGet(&alias));
  EXPECT_EQ(server.Requests().size(), sentBefore);
}

}  // namespace
