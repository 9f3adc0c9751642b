#include "tests/biz/AccountFixture.h"
#include "tests/support/LogReader.h"

namespace {

constexpr char kLoggedInPath[] = "/v1/f/ms/msg/pc/newLogin";
constexpr char kLoggedOutPath[] = "/v1/f/ms/msg/pc/unlogin";
constexpr char kActivityPath[] = "/api/v1/sync/data/activity";
constexpr wchar_t kLoggedOutKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\AccountInfo";

class MemberCentreTest : public AccountTestBase {};

TEST_F(MemberCentreTest, FetchesTheMemberCentreKeepsItAndStoresEachValueAsItIsRead) {
  const std::string answer = MemberAnswer();
  server.Answer(kLoggedInPath, {.body = answer});
  TMemberInfo member;
  ASSERT_TRUE(manager.GetMemberData(&member, L"tok en&x=1"));

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, std::string(kLoggedInPath) + "?token=tok%20en%26x=1&realm=assistant.example");
  EXPECT_THAT(ReadLog(), testing::Each(testing::Not(testing::HasSubstr("tok%20en")))) << "the token is masked";

  ExpectMemberValuesOfTheAnswer(member);
  EXPECT_EQ(member.activityTitle, L"at");
  EXPECT_EQ(member.equityTitle, L"est") << "this answer's member is \"equitysTitle\"";
  EXPECT_EQ(member.centerTarget, L"");
  ExpectMemberListsOfTheAnswer(member);

  EXPECT_EQ(Stored(L"10042", L"memberInfo"), Utf8ToWide(answer)) << "kept as received";
  const std::pair<const wchar_t*, CStringW> stored[] = {
      {L"msgNum", L"dword:4"},
      {L"headImg", IconPath(L"head.png")},
      {L"headImgTarget", L"ht"},
      {L"level", L"dword:3"},
      {L"membernickName", L"昵称"},
      {L"sensitiveNickName", L"昵*"},
      {L"msgIcon", IconPath(L"msg.png")},
      {L"coinTarget", L"ct"},
      {L"msgTarget", L"mt"},
      {L"levelTarget", L"lt"},
      {L"levelIcon", IconPath(L"level.png")},
      {L"coin", L"dword:120"},
      {L"coinIcon", server.Url("/icons/coin.png")},
      {L"activityTitle", L"at"},
      {L"equitysTitle", L"est"},
  };
  for (const auto& [name, value] : stored) EXPECT_EQ(Stored(L"10042", name), value) << WideToUtf8(name);
}

TEST_F(MemberCentreTest, LeavesWhatTheAnswerLacksAsItWas) {
  PutRegistryText(HKEY_CURRENT_USER, Key(L"10042"), L"membernickName", L"old");
  server.Answer(kLoggedInPath, {.body = R"({"code":0,"data":{"level":2,"msgNum":"3"}})"});
  TMemberInfo member;
  member.nickname = L"old";
  member.msgNum = 9;
  ASSERT_TRUE(manager.GetMemberData(&member, L"t"));
  EXPECT_EQ(member.level, 2);
  EXPECT_EQ(member.nickname, L"old");
  EXPECT_EQ(member.msgNum, 9) << "a text is no integer";
  EXPECT_EQ(Stored(L"10042", L"membernickName"), L"old");
  EXPECT_EQ(Stored(L"10042", L"msgNum"), L"<absent>");
  EXPECT_EQ(Stored(L"10042", L"equitysTitle"), L"") << "the titles are written also when absent";
}

TEST_F(MemberCentreTest, KeepsAnUnusableAnswerButAnswersFalse) {
  for (const char* answer : {"not JSON", R"({"data":{"level":2}})", R"({"code":0,"data":null})"}) {
    server.Answer(kLoggedInPath, {.body = answer});
    TMemberInfo member;
    EXPECT_FALSE(manager.GetMemberData(&member, L"t")) << answer;
    EXPECT_EQ(Stored(L"10042", L"memberInfo"), Utf8ToWide(answer));
    EXPECT_EQ(member.level, 0);
  }
  EXPECT_EQ(Stored(L"10042", L"level"), L"<absent>");
}

TEST_F(MemberCentreTest, WritesNothingWithoutAnAnswerOrAnAccountOfItsOwn) {
  TMemberInfo member;
  for (const TTestAnswer& failed : {TTestAnswer{.body = ""}, TTestAnswer{.status = 500, .body = "{}"}}) {
    server.Answer(kLoggedInPath, failed);
    EXPECT_FALSE(manager.GetMemberData(&member, L"t")) << failed.status;
  }
  const size_t sent = server.Requests().size();
  EXPECT_EQ(sent, 2u);
  for (const char* account : {"", "10042\\..\\other", "\\other"}) {
    host->ostrelId = account;
    EXPECT_FALSE(manager.GetMemberData(&member, L"t")) << account;
  }
  host.reset();
  EXPECT_FALSE(manager.GetMemberData(&member, L"t"));
  EXPECT_FALSE(manager.GetMemberUnLoginData());
  EXPECT_EQ(server.Requests().size(), sent);
  EXPECT_FALSE(KeyExists(kLoggedOutKey));
}

TEST_F(MemberCentreTest, AsksTheOverrideFileThenAHostsGetRecordWithAUrlThenTheBuiltInAddress) {
  server.Answer(kLoggedInPath, {.body = "{}"});
  server.Answer("/record", {.body = "{}"});
  server.Answer("/override", {.body = "{}"});
  TMemberInfo member;
  const auto target = [&] {
    manager.GetMemberData(&member, L"t");
    const auto requests = server.Requests();
    return requests.empty() ? std::string("<none>") : requests.back().target;
  };

  host->apis["memberDataUrl"] = {"", TApiInfo::kPost};
  EXPECT_EQ(target(), std::string(kLoggedInPath) + "?token=t&realm=assistant.example") << "an empty URL";
  host->apis["memberDataUrl"] = {WideToUtf8(server.Url("/record")), TApiInfo::kGet};
  EXPECT_EQ(target(), "/record?token=t&realm=assistant.example");
  host->apis["memberDataUrl"] = {WideToUtf8(server.Url("/record")), TApiInfo::kPost};
  const size_t sent = server.Requests().size();
  EXPECT_FALSE(manager.GetMemberData(&member, L"t")) << "the service is asked with GET only";
  EXPECT_EQ(server.Requests().size(), sent);

  SetOverride(L"memberDataUrl", server.Url("/override"));
  EXPECT_EQ(target(), "/override?token=t&realm=assistant.example") << "with GET, whatever the record says";
  EXPECT_EQ(server.Requests().back().method, "GET");
}

TEST_F(MemberCentreTest, KeepsTheLoggedOutAnswerAndFetchesItsFooterAndBodyPictures) {
  const auto url = [this](const char* name) { return WideToUtf8(server.Url(std::string("/icons/") + name)); };
  for (const char* name : {"footer.png", "b1.png", "b2.png", "header.png"}) {
    server.Answer(std::string("/icons/") + name, {.body = "PNG"});
  }
  const std::string answer = R"({"code":0,"data":{"headerImg":")" + url("header.png") + R"(","footerImg":")" +
                             url("footer.png") + R"(","bodyImgs":[{"bodyImg":")" + url("b1.png") +
                             R"("},{"bodyImg":")" + url("b2.png") + R"("}]}})";
  server.Answer(kLoggedOutPath, {.body = answer});
  ASSERT_TRUE(manager.GetMemberUnLoginData());

  EXPECT_EQ(server.Requests().at(0).target, std::string(kLoggedOutPath) + "?token=&realm=assistant.example");
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kLoggedOutKey, L"memberUnLoginData"), Utf8ToWide(answer));
  for (const wchar_t* name : {L"footer.png", L"b1.png", L"b2.png"}) {
    EXPECT_EQ(GetFile(IconPath(name)), "PNG") << WideToUtf8(name);
  }
  EXPECT_EQ(server.Fetches("/icons/header.png"), 0u) << "the header stays an address";

  // The reader later finds the pictures there.
  TMemberUnLoginData data;
  ASSERT_TRUE(manager.ParseMemberUnLoginData(&data));
  ASSERT_EQ(data.bodyImgs.size(), 2u);
  EXPECT_EQ(data.bodyImgs[1].image, IconPath(L"b2.png"));
  EXPECT_EQ(server.Fetches("/icons/b2.png"), 1u);
}

TEST_F(MemberCentreTest, KeepsALoggedOutAnswerThatCannotBeUsedAndFetchesNothing) {
  server.Answer("/icons/footer.png", {.body = "PNG"});
  const std::string footer = R"("footerImg":")" + WideToUtf8(server.Url("/icons/footer.png")) + "\"";
  for (const std::string& answer :
       {R"({"code":1,"data":{)" + footer + "}}", R"({"data":{)" + footer + "}}", std::string("not JSON")}) {
    server.Answer(kLoggedOutPath, {.body = answer});
    EXPECT_TRUE(manager.GetMemberUnLoginData()) << answer;
    EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kLoggedOutKey, L"memberUnLoginData"), Utf8ToWide(answer));
  }
  EXPECT_EQ(server.Fetches("/icons/footer.png"), 0u);

  server.Answer(kLoggedOutPath, {.status = 404, .body = "{}"});
  EXPECT_FALSE(manager.GetMemberUnLoginData());
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kLoggedOutKey, L"memberUnLoginData"), L"not JSON");
}

TEST_F(MemberCentreTest, RecordsAnActivityWithTheConfigurationsAddressOrTheBuiltInOne) {
  server.Answer(kActivityPath, {.body = "not read"});
  host.reset();  // The host is not asked.
  EXPECT_TRUE(manager.SyncMemberSynchActivity(L"t k", L""));
  TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kActivityPath);
  EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(sent.body, "code=&realm=assistant.example&token=t%20k");

  server.Answer(kActivityPath, {.status = 500});
  EXPECT_FALSE(manager.SyncMemberSynchActivity(L"t", L"c1"));
}

TEST_F(MemberCentreTest, RecordsAnActivityAtTheConfiguredAddress) {
  server.Answer("/configured", {});
  PutFile(L"c:\\config.xml", R"(<suite version="7"><Globle><API>{"SyncMemberSynchActivity": {"Url": ")" +
                                 WideToUtf8(server.Url("/configured")) +
                                 R"(", "Method": "get"}}</API></Globle></suite>)");
  host->apis["SyncMemberSynchActivity"] = {WideToUtf8(server.Url("/host")), TApiInfo::kPost};
  EXPECT_TRUE(manager.SyncMemberSynchActivity(L"t", L"c1"));
  EXPECT_EQ(server.Requests().at(0).target, "/configured");
  EXPECT_EQ(server.Requests().at(0).method, "POST");
}

}  // namespace
