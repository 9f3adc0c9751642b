#include "tests/biz/AccountFixture.h"
#include "tests/support/LogReader.h"

namespace {

using testing::Contains;

CStringW HeadImagePath(const CStringW& url) {
  return GetDataFolder() + L"headimg\\" + Utf8ToWide(Md5HexOf(WideToUtf8(url))) + L".png";
}

std::string PrivilegeAnswer(const std::string& user) { return R"({"code":0,"data":{"user":)" + user + "}}"; }

class AccountTest : public AccountTestBase {};

TEST_F(AccountTest, SavesThePrivilegeAnswerUnderTheAccountAndReadsItBack) {
  const CStringW face = Picture("/faces/a.png", "PNG face");
  const std::string answer =
      PrivilegeAnswer(R"({"openid":"u-1","activity":12,"goldCoin":0,"headimgurl":")" + WideToUtf8(face) +
                      R"(","loginName":"李雷","nickname":"小李","extra":[1]})");
  ASSERT_EQ(manager.SaveAccountInfo(answer), 0);

  EXPECT_EQ(Stored(L"u-1", L"userid"), L"u-1");
  EXPECT_EQ(Stored(L"u-1", L"activity"), L"dword:12");
  EXPECT_EQ(Stored(L"u-1", L"goldCoin"), L"dword:0");
  EXPECT_EQ(Stored(L"u-1", L"headimgurl"), face);
  EXPECT_EQ(Stored(L"u-1", L"headimgpath"), HeadImagePath(face));
  EXPECT_EQ(GetFile(HeadImagePath(face)), "PNG face");
  EXPECT_EQ(Stored(L"u-1", L"loginname"), L"李雷");
  EXPECT_EQ(Stored(L"u-1", L"nickname"), L"小李");
  EXPECT_THAT(ReadLog(), Contains("[INF] 开始下载头像图片"));

  TAccountInfo account;
  account.unused = L"kept";
  ASSERT_TRUE(manager.ReadAccountInfo(L"u-1", &account));
  EXPECT_EQ(account.activity, L"12");
  EXPECT_EQ(account.goldCoin, L"0");
  EXPECT_EQ(account.loginName, L"李雷") << "value names match in any case";
  EXPECT_EQ(account.nickname, L"小李");
  EXPECT_EQ(account.userid, L"u-1");
  EXPECT_EQ(account.headimgurl, face);
  EXPECT_EQ(account.headimgpath, HeadImagePath(face));
  EXPECT_EQ(account.unused, L"kept");

  // A head image that is there is not fetched again.
  ASSERT_EQ(manager.SaveAccountInfo(answer), 0);
  EXPECT_EQ(server.Fetches("/faces/a.png"), 1u);
}

TEST_F(AccountTest, WritesOnlyTheMembersOfTheRightKind) {
  ASSERT_EQ(manager.SaveAccountInfo(PrivilegeAnswer(
                R"({"openid":"u-2","activity":3.5,"goldCoin":"7","headimgurl":5,"loginName":{},"nickname":"n"})")),
            0);
  EXPECT_EQ(Stored(L"u-2", L"userid"), L"u-2");
  EXPECT_EQ(Stored(L"u-2", L"nickname"), L"n");
  for (const wchar_t* name : {L"activity", L"goldCoin", L"headimgurl", L"headimgpath", L"loginname"}) {
    EXPECT_EQ(Stored(L"u-2", name), L"<absent>") << WideToUtf8(name);
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AccountTest, RefusesAnAnswerThatNamesNoAccountOfItsOwn) {
  const char* answers[] = {
      "not JSON",
      R"({"data":null})",
      R"({"data":{"user":{"nickname":"n"}}})",
      R"({"data":{"user":{"openid":10042,"nickname":"n"}}})",
      R"({"data":{"user":{"openid":"","nickname":"n"}}})",              // The key of all accounts.
      R"({"data":{"user":{"openid":"u-3\\..\\u-4","nickname":"n"}}})",  // Another account's key.
      R"({"data":{"user":{"openid":"\\u-4","nickname":"n"}}})",
  };
  for (const char* answer : answers) EXPECT_EQ(manager.SaveAccountInfo(answer), 1) << answer;
  EXPECT_FALSE(KeyExists(kAccountsKey)) << "nothing was written anywhere";
}

TEST_F(AccountTest, ReportsWritesThatTheRegistryRefused) {
  EXPECT_EQ(manager.SaveAccountInfo(PrivilegeAnswer(R"({"openid":")" + WideToUtf8(kRefusedAccountId) + R"("})")), 1);
}

TEST_F(AccountTest, KeepsTheHeadImagePathOnlyForAPictureThatCameWhole) {
  server.Answer("/faces/empty.png", {.body = ""});
  server.Answer("/faces/again.png", {.body = "PNG again"});
  PutFile(HeadImagePath(server.Url("/faces/again.png")), "");  // An earlier download that was cut short.

  const struct {
    const wchar_t* account;
    const char* path;
    size_t fetches;
    bool had;
  } cases[] = {{L"m", "/faces/missing.png", 2, false},
               {L"e", "/faces/empty.png", 2, false},
               {L"a", "/faces/again.png", 1, true}};
  for (const auto& [account, path, fetches, had] : cases) {
    const CStringW url = server.Url(path);
    const std::string user =
        R"({"openid":")" + WideToUtf8(account) + R"(","headimgurl":")" + WideToUtf8(url) + R"(","nickname":"n"})";
    EXPECT_EQ(manager.SaveAccountInfo(PrivilegeAnswer(user)), 0) << path;
    EXPECT_EQ(Stored(account, L"headimgurl"), url);
    EXPECT_EQ(Stored(account, L"headimgpath"), had ? HeadImagePath(url) : CStringW(L"<absent>")) << path;
    EXPECT_EQ(Stored(account, L"nickname"), L"n");
    EXPECT_EQ(server.Fetches(path), fetches) << path;
  }
  EXPECT_EQ(GetFile(HeadImagePath(server.Url("/faces/again.png"))), "PNG again");
}

TEST_F(AccountTest, ReadsStoredValuesOverTheCallersAndKeepsWhatIsEmptyOrMissing) {
  PutRegistryDword(HKEY_CURRENT_USER, Key(L"u-5"), L"activity", 0);
  PutRegistryText(HKEY_CURRENT_USER, Key(L"u-5"), L"nickname", L"");
  PutRegistryText(HKEY_CURRENT_USER, Key(L"u-5"), L"userid", L"u-5");
  TAccountInfo account;
  account.nickname = L"before";
  account.goldCoin = L"9";
  ASSERT_TRUE(manager.ReadAccountInfo(L"u-5", &account));
  EXPECT_EQ(account.activity, L"0");
  EXPECT_EQ(account.nickname, L"before");
  EXPECT_EQ(account.goldCoin, L"9");
  EXPECT_EQ(account.userid, L"u-5");

  EXPECT_FALSE(manager.ReadAccountInfo(L"u-6", &account));
  EXPECT_THAT(ReadLog(), Contains("[INF] 读取注册表信息失败--path: " + WideToUtf8(Key(L"u-6"))));
  // A name that leads out of the account's own key is no account.
  EXPECT_FALSE(manager.ReadAccountInfo(L"", &account));
  EXPECT_FALSE(manager.ReadAccountInfo(L"u-5\\..", &account));
}

TEST_F(AccountTest, TellsWhetherTheLoginHasALinkedPhone) {
  const struct {
    int status;
    const char* answer;
    bool linked;
  } cases[] = {
      {200, R"({"data":{"linkPhone":true}})", true},
      {200, R"({"data":{"linkPhone":1}})", true},
      {200, R"({"data":{"linkPhone":false}})", false},
      {200, R"({"data":{"linkPhone":0}})", false},
      {200, R"({"data":{}})", false},
      {200, R"({"data":null})", false},
      {200, "not JSON", false},
      {500, R"({"data":{"linkPhone":true}})", false},
  };
  for (const auto& [status, answer, linked] : cases) {
    server.Answer("/v3/a/u/phone/user/stat", {.status = status, .body = answer});
    EXPECT_EQ(manager.GetLinkPhone(L"li a&b=c#d"), linked) << answer;
  }
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  // Appended as it is, but for what would end the value or the request line.
  EXPECT_EQ(sent.target, "/v3/a/u/phone/user/stat?loginName=li%20a%26b=c%23d");

  host->apis["LinkPhone"] = {WideToUtf8(server.Url("/elsewhere")), TApiInfo::kPost};
  server.Answer("/elsewhere", {.body = R"({"data":{"linkPhone":true}})"});
  EXPECT_TRUE(manager.GetLinkPhone(L"n"));
  EXPECT_EQ(server.Requests().back().target, "/elsewhere?loginName=n");

  const size_t sentBefore = server.Requests().size();
  host.reset();
  EXPECT_FALSE(manager.GetLinkPhone(L"n"));
  EXPECT_EQ(server.Requests().size(), sentBefore);
}

}  // namespace
