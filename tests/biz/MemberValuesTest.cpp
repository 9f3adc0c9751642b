#include "tests/biz/AccountFixture.h"
#include "tests/support/LogReader.h"

namespace {

using testing::Contains;

class MemberValuesTest : public AccountTestBase {};

TMemberInfo SomeMemberValues() {
  TMemberInfo member;
  member.headImg = L"C:\\icon\\h.png";
  member.headImgTarget = L"ht";
  member.level = 3;
  member.levelIcon = L"li";
  member.levelTarget = L"lt";
  member.nickname = L"昵称";
  member.sensitiveName = L"昵*";
  member.msgIcon = L"mi";
  member.msgTarget = L"mt";
  member.coin = -1;
  member.coinIcon = L"ci";
  member.coinTarget = L"ct";
  member.msgNum = 0;
  return member;
}

TEST_F(MemberValuesTest, WritesTheMemberValuesUnderTheirNamesAndReadsThemBack) {
  TMemberInfo written = SomeMemberValues();
  ASSERT_TRUE(manager.WriteMemberValues(L"u-1", &written));
  const std::pair<const wchar_t*, const wchar_t*> stored[] = {
      {L"headImg", L"C:\\icon\\h.png"},
      {L"headImgTarget", L"ht"},
      {L"levelIcon", L"li"},
      {L"levelTarget", L"lt"},
      {L"membernickName", L"昵称"},
      {L"sensitiveNickName", L"昵*"},
      {L"msgIcon", L"mi"},
      {L"msgTarget", L"mt"},
      {L"coinIcon", L"ci"},
      {L"coinTarget", L"ct"},
      {L"coin", L"dword:4294967295"},
      {L"level", L"dword:3"},
      {L"msgNum", L"dword:0"},
  };
  for (const auto& [name, value] : stored) EXPECT_EQ(Stored(L"u-1", name), value) << WideToUtf8(name);

  TMemberInfo read;
  read.msgNum = 5;
  ASSERT_TRUE(manager.ReadMemberValues(L"u-1", &read));
  const auto values = [](const TMemberInfo& m) {
    return std::tuple(m.headImg, m.headImgTarget, m.level, m.levelIcon, m.levelTarget, m.nickname, m.sensitiveName,
                      m.msgIcon, m.msgTarget, m.coin, m.coinIcon, m.coinTarget, m.msgNum);
  };
  EXPECT_EQ(values(read), values(written));
}

TEST_F(MemberValuesTest, ReadsOnlyWhatIsStoredAndNotEmpty) {
  PutRegistryText(HKEY_CURRENT_USER, Key(L"u-2"), L"membernickName", L"");
  PutRegistryText(HKEY_CURRENT_USER, Key(L"u-2"), L"coinTarget", L"ct");
  PutRegistryDword(HKEY_CURRENT_USER, Key(L"u-2"), L"level", 8);
  TMemberInfo member = SomeMemberValues();
  ASSERT_TRUE(manager.ReadMemberValues(L"u-2", &member));
  EXPECT_EQ(member.nickname, L"昵称");
  EXPECT_EQ(member.coinTarget, L"ct");
  EXPECT_EQ(member.level, 8);
  EXPECT_EQ(member.coin, -1);

  EXPECT_FALSE(manager.ReadMemberValues(L"u-3", &member));
  EXPECT_THAT(ReadLog(), Contains("[INF] 读取注册表信息失败--path: " + WideToUtf8(Key(L"u-3"))));
}

TEST_F(MemberValuesTest, RefusesAnAccountThatIsNotItsOwnKeyAndWritesThatTheRegistryRefused) {
  TMemberInfo member = SomeMemberValues();
  for (const wchar_t* account : {L"", L"u-4\\..\\u-5", L"\\u-5"}) {
    EXPECT_FALSE(manager.WriteMemberValues(account, &member)) << WideToUtf8(account);
    EXPECT_FALSE(manager.ReadMemberValues(account, &member)) << WideToUtf8(account);
    EXPECT_FALSE(manager.ParseMemberInfo(account, &member)) << WideToUtf8(account);
  }
  EXPECT_FALSE(KeyExists(kAccountsKey));
  EXPECT_FALSE(manager.WriteMemberValues(kRefusedAccountId, &member));
}

TEST_F(MemberValuesTest, ParsesTheCachedMemberCentreAnswerAndFetchesItsPictures) {
  PutRegistryText(HKEY_CURRENT_USER, Key(L"u-6"), L"memberInfo", Utf8ToWide(MemberAnswer()));
  TMemberInfo member;
  ASSERT_TRUE(manager.ParseMemberInfo(L"u-6", &member));
  ExpectMemberValuesOfTheAnswer(member);
  EXPECT_EQ(
      std::tuple(member.centerTarget, member.activityTitle, member.equityTitle, member.activityMore, member.equityMore),
      std::tuple(CStringW(L"cen"), CStringW(L"at"), CStringW(L"et"), CStringW(L"am"), CStringW(L"em")));
  EXPECT_EQ(member.centerImg, server.Url("/icons/center.png")) << "an address, not fetched";
  EXPECT_EQ(server.Fetches("/icons/center.png"), 0u);
  ExpectMemberListsOfTheAnswer(member);
  EXPECT_EQ(Stored(L"u-6", L"membernickName"), L"<absent>") << "reading the cache writes no value";

  // Pictures that are there are used as they lie.
  const size_t fetched = server.Requests().size();
  TMemberInfo again;
  ASSERT_TRUE(manager.ParseMemberInfo(L"u-6", &again));
  EXPECT_EQ(again.headImg, IconPath(L"head.png"));
  EXPECT_EQ(server.Requests().size(), fetched + 1) << "only the picture that could not be had is asked again";
}

TEST_F(MemberValuesTest, LeavesTheRecordAsItWasWhenTheCacheHoldsNothingToRead) {
  const char* cached[] = {nullptr,
                          "",
                          "not JSON",
                          R"({"data":{"nickname":"n"}})",
                          R"({"code":0,"data":null})",
                          R"({"code":0,"data":{"equitys":[],"activitys":{}}})"};
  for (const char* answer : cached) {
    if (answer) PutRegistryText(HKEY_CURRENT_USER, Key(L"u-7"), L"memberInfo", Utf8ToWide(answer));
    if (!answer) PutRegistryText(HKEY_CURRENT_USER, Key(L"u-7"), L"userid", L"u-7");
    TMemberInfo member = SomeMemberValues();
    ASSERT_TRUE(manager.ParseMemberInfo(L"u-7", &member)) << (answer ? answer : "no value");
    EXPECT_EQ(member.nickname, L"昵称");
    EXPECT_TRUE(member.equitys.empty() && member.activitys.empty());
  }
  TMemberInfo member;
  EXPECT_FALSE(manager.ParseMemberInfo(L"u-8", &member)) << "no account key";
}

TEST_F(MemberValuesTest, ParsesTheCachedAnswerForUsersWhoAreNotLoggedIn) {
  TMemberUnLoginData data;
  EXPECT_FALSE(manager.ParseMemberUnLoginData(&data)) << "no key";
  const CStringW accounts = L"SOFTWARE\\Ostrel\\TideWatch\\AccountInfo";
  for (const char* unusable : {"", "not JSON", R"({"data":{}})", R"({"code":0})"}) {
    PutRegistryText(HKEY_CURRENT_USER, accounts, L"memberUnLoginData", Utf8ToWide(unusable));
    EXPECT_FALSE(manager.ParseMemberUnLoginData(&data)) << unusable;
  }

  server.Answer("/icons/b1.png", {.body = "PNG b1"});
  const std::string answer = R"({"code":1,"data":{"headerImg":"https://h/header.png","headerImgTarget":"hdt",)"
                             R"("footerImg":"https://h/footer.png","footerImgTarget":"ft","bodyImgs":[{"bodyImg":")" +
                             WideToUtf8(server.Url("/icons/b1.png")) +
                             R"(","bodyImgTarget":"bt1"},{"bodyImgTarget":"bt2"}]}})";
  PutRegistryText(HKEY_CURRENT_USER, accounts, L"memberUnLoginData", Utf8ToWide(answer));
  ASSERT_TRUE(manager.ParseMemberUnLoginData(&data));
  EXPECT_EQ(std::tuple(data.headerImg, data.headerImgTarget, data.footerImg, data.footerImgTarget),
            std::tuple(CStringW(L"https://h/header.png"), CStringW(L"hdt"), CStringW(L"https://h/footer.png"),
                       CStringW(L"ft")));
  ASSERT_EQ(data.bodyImgs.size(), 2u);
  EXPECT_EQ(data.bodyImgs[0].image, IconPath(L"b1.png"));
  EXPECT_EQ(GetFile(data.bodyImgs[0].image), "PNG b1");
  EXPECT_EQ(data.bodyImgs[0].target, L"bt1");
  EXPECT_EQ(data.bodyImgs[1].image, L"");
  EXPECT_EQ(data.bodyImgs[1].target, L"bt2");
}

}  // namespace
