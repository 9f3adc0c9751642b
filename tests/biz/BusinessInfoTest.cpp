#include <windows.h>

#include <optional>

#include <gmock/gmock.h>

#include "Common/system/Folders.h"
#include "Common/text/Convert.h"
#include "biz/BusinessInfo.h"
#include "biz/DriverManager.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

constexpr char kAdvicePath[] = "/v3/a/u/advert/query";
constexpr char kJsonType[] = "application/json; charset=utf-8";
constexpr wchar_t kAdKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\AD";

CStringW AdValue(const wchar_t* name) { return GetRegistryValue(HKEY_CURRENT_USER, kAdKey, name); }

// A logged-in host, the privilege service on loopback over HTTPS at its built-in address.
class BusinessInfoTest : public testing::Test {
 protected:
  BusinessInfoTest() { InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port()))); }

  CTestServer server{L"localhost"};
  std::optional<CAttachedHost> host{std::in_place};
  IDriverManager& manager = GetDriverManager();
};

// The simulated laptop, whose serial number and first adapter the ads' query carries, and the host's record
// for the ads on plain HTTP.
class PrivilegeAdTest : public BusinessInfoTest {
 protected:
  PrivilegeAdTest() {
    PutFile(GetExeFolder() + L"data32.cfg", "channel:QA7\r\n");
    host->pcType = L"Note book&x";
    host->apis["PrivilegeAD"] = {WideToUtf8(ads.Url("/ad?x=1")), TApiInfo::kGet};
    ads.Answer("/p/a.png", {.body = "PNG a"});
    ads.Answer("/p/c.png", {.body = "PNG c"});
  }

  CStringW Picture(const std::string& path) const {
    return GetDataFolder() + L"headimg\\" + Utf8ToWide(Md5HexOf(WideToUtf8(ads.Url(path)))) + L".png";
  }

  CTestServer ads;

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(PrivilegeAdTest, KeepsTheFirstTwoAdsWhereTheSuitesWindowsReadThem) {
  ads.Answer("/ad", {.body = R"({"data":{"list":[{"index":0,"desc":"\u7532","picUrl":")" +
                             WideToUtf8(ads.Url("/p/a.png")) + R"("},null,{"index":1,"desc":"\u4e59","picUrl":")" +
                             WideToUtf8(ads.Url("/p/gone.png")) + R"("},{"index":2,"desc":"c","picUrl":")" +
                             WideToUtf8(ads.Url("/p/c.png")) + R"("},{"index":"x","desc":"d"}]}})"});
  ASSERT_TRUE(manager.SyncPrivilegeAD());

  const TRecordedRequest sent = ads.Requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  // Appended as they are, but for what would end a value.
  EXPECT_EQ(sent.target,
            "/ad?x=1&pctype=Note%20book%26x&sn=PF3KX7Q2&ostrelID=&macaddres=A4-C3-F0-12-34-56&channel=QA7");
  EXPECT_EQ(sent.Header("Content-Type"), kJsonType);

  EXPECT_EQ(AdValue(L"desc"), L"甲");
  EXPECT_EQ(AdValue(L"url"), Picture("/p/a.png"));
  EXPECT_EQ(GetFile(Picture("/p/a.png")), "PNG a");
  EXPECT_EQ(AdValue(L"desct"), L"乙");
  EXPECT_EQ(AdValue(L"urlt"), L"<absent>") << "its picture could not be had";
  EXPECT_EQ(GetFile(Picture("/p/c.png")), "PNG c") << "a third ad leaves only its picture";
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PrivilegeAdTest, AsksOnlyTheHostsRecordWithAQueryOfItsOwn) {
  ads.Answer("/plain", {.body = "{}"});
  host->apis["PrivilegeAD"] = {WideToUtf8(ads.Url("/plain")), TApiInfo::kPost};
  EXPECT_TRUE(manager.SyncPrivilegeAD());
  ASSERT_EQ(ads.Requests().size(), 1u);
  EXPECT_EQ(ads.Requests()[0].method, "POST");
  EXPECT_EQ(ads.Requests()[0].target.substr(0, 15), "/plain?pctype=N");

  ads.Answer("/plain", {.body = "not JSON"});
  EXPECT_FALSE(manager.SyncPrivilegeAD());
  host->apis["PrivilegeAD"] = {"", TApiInfo::kGet};
  EXPECT_FALSE(manager.SyncPrivilegeAD());
  host->apis.clear();
  EXPECT_FALSE(manager.SyncPrivilegeAD());
  host.reset();
  EXPECT_FALSE(manager.SyncPrivilegeAD());
  EXPECT_EQ(ads.Requests().size(), 2u);
  EXPECT_EQ(AdValue(L"desc"), L"<absent>");
}

TEST_F(BusinessInfoTest, ReadsTheAdviceListAsTextAndKeepsTheAnswerAsReceived) {
  const std::string answer = R"({"data":{"list":[{"advise":"\u5efa\u8bae","type":"t","time":"2024-01-02","url":"u",
      "index":0},null,{"index":"1","advise":5,"type":{"x":1}}]}})";
  server.Answer(kAdvicePath, {.body = answer});
  std::vector<TAdviceItem> items(1);
  ASSERT_TRUE(manager.SyncPrivilegeAdvice(&items));

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, "/v3/a/u/advert/query?advertId=4");
  EXPECT_EQ(sent.Header("Content-Type"), kJsonType);

  ASSERT_EQ(items.size(), 3u) << "appended to what the caller had, the null element skipped";
  EXPECT_EQ(std::tuple(items[1].advise, items[1].type, items[1].time, items[1].url, items[1].index),
            std::tuple(CStringW(L"建议"), CStringW(L"t"), CStringW(L"2024-01-02"), CStringW(L"u"), CStringW(L"0")));
  EXPECT_EQ(std::tuple(items[2].advise, items[2].type, items[2].index),
            std::tuple(CStringW(L"5"), CStringW(L""), CStringW(L"1")));
  EXPECT_EQ(GetFile(GetDataFolder() + L"AD\\showinfo.json"), answer);
}

TEST_F(BusinessInfoTest, KeepsEveryNonEmptyAdviceAnswerButTakesOnlyJson) {
  const CStringW kept = GetDataFolder() + L"AD\\showinfo.json";
  PutFile(kept, "earlier");
  const struct {
    int status;
    const char* body;
    bool answered;
    const char* keptAfter;
  } cases[] = {
      {200, "", false, "earlier"},
      {404, "{}", false, "earlier"},
      {200, "not JSON", false, "not JSON"},
      {200, "{\"data\":[]}", true, "{\"data\":[]}"},
  };
  for (const auto& [status, body, answered, keptAfter] : cases) {
    server.Answer(kAdvicePath, {.status = status, .body = body});
    std::vector<TAdviceItem> items;
    EXPECT_EQ(manager.SyncPrivilegeAdvice(&items), answered) << body;
    EXPECT_TRUE(items.empty()) << body;
    EXPECT_EQ(GetFile(kept), keptAfter) << body;
  }
}

TEST_F(BusinessInfoTest, TakesTheHostsAdviceRecordWholeAndNeedsAHost) {
  CTestServer recorded;
  recorded.Answer("/advice", {.body = "{}"});
  host->apis["PrivilegeAdvice"] = {WideToUtf8(recorded.Url("/advice")), TApiInfo::kPost};
  std::vector<TAdviceItem> items;
  EXPECT_TRUE(manager.SyncPrivilegeAdvice(&items));
  ASSERT_EQ(recorded.Requests().size(), 1u);
  EXPECT_EQ(recorded.Requests()[0].method, "POST");
  EXPECT_EQ(recorded.Requests()[0].body, "");

  host->apis["PrivilegeAdvice"] = {"", TApiInfo::kGet};  // An empty URL replaces the built-in one too.
  EXPECT_FALSE(manager.SyncPrivilegeAdvice(&items));
  host.reset();
  server.Answer(kAdvicePath, {.body = "{}"});
  EXPECT_FALSE(manager.SyncPrivilegeAdvice(&items)) << "the built-in address is not asked without a host";
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(recorded.Requests().size(), 1u);
}

}  // namespace
