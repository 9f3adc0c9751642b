#include <windows.h>

#include <optional>

#include <gmock/gmock.h>

#include "Common/suite/SuiteKeys.h"
#include "Common/system/Folders.h"
#include "Common/text/Convert.h"
#include "biz/AdBidding.h"
#include "biz/DriverManager.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

constexpr char kFixedPositionTarget[] = "/ostrel/bid?positionId=50122&clientType=api";
constexpr char kFormType[] = "application/x-www-form-urlencoded";
// The simulated laptop's first adapter and serial number, the host's values, the client's version, channel
// and companion product; the ticket percent-encoded as UTF-8.
constexpr char kForm[] =
    "channel=QA7&mac=A4-C3-F0-12-34-56&ostrelId=10042&pctype=Notebook&rvtick=t%20k%2F%C3%A9&sn=PF3KX7Q2&"
    "uname=user%40example.test&velarium=1&version=5.6.7";
constexpr wchar_t kTicket[] = L"t k/é";

CStringW AdFolder() { return GetDataFolder() + L"AD\\"; }

CStringW HashedPicture(const CStringW& url) { return AdFolder() + Utf8ToWide(Md5HexOf(WideToUtf8(url))) + L".png"; }

// The simulated laptop with a logged-in host, the advertising service on loopback over HTTPS at its built-in
// address.
class AdBiddingTest : public testing::Test {
 protected:
  AdBiddingTest() {
    InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
    PutFile(GetExeFolder() + L"data32.cfg", "channel:QA7\r\n");
    PutRegistryText(HKEY_LOCAL_MACHINE, kSuiteUninstallKey, L"DisplayVersion", L"5.6.7");
    PutRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ostrel\\Velarium", L"EnableVelarium", L"1");
    server.Answer("/img/a.png", {.body = "PNG a"});
  }

  CTestServer server{L"localhost"};
  std::optional<CAttachedHost> host{std::in_place};
  IDriverManager& manager = GetDriverManager();

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(AdBiddingTest, BidsForTheFixedPositionAndReadsEveryElementAtOnce) {
  host->apis["GetAdviceInfoByASE"] = {"", TApiInfo::kGet};  // An empty URL leaves the built-in address.
  const CStringW picture = server.Url("/img/a.png");
  const std::string answer = R"({"data":[{"nurl":"n","heading":"\u6807\u9898","adi":")" + WideToUtf8(picture) +
                             R"(","landingPage":"l","adUrl":"u","targetTabTitle":"t","desc":"d","openWith":"o",
      "adId":12,"materialId":"7"},null,{"heading":5,"adId":1099511627776,"materialId":-3}]})";
  server.Answer("/ostrel/bid", {.body = answer});

  std::vector<CRefPtr<TAdBidInfo>> ads;
  ASSERT_TRUE(manager.GetAdviceInfoByASE(&ads, kTicket));

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kFixedPositionTarget);
  EXPECT_EQ(sent.Header("Content-Type"), kFormType);
  EXPECT_EQ(sent.body, kForm);
  EXPECT_THAT(ReadLog(), testing::Each(testing::Not(testing::HasSubstr("t%20k")))) << "the ticket is not logged";

  ASSERT_EQ(ads.size(), 3u);
  const TAdBidInfo& first = *ads[0];
  EXPECT_EQ(std::tuple(first.nurl, first.heading, first.landingPage, first.adUrl, first.targetTabTitle, first.desc,
                       first.openWith),
            std::tuple(CStringW(L"n"), CStringW(L"标题"), CStringW(L"l"), CStringW(L"u"), CStringW(L"t"),
                       CStringW(L"d"), CStringW(L"o")));
  EXPECT_EQ(std::tuple(first.adId, first.materialId), std::tuple(12, 0)) << "a text is no id";
  EXPECT_EQ(first.picturePath, HashedPicture(picture));
  EXPECT_EQ(GetFile(first.picturePath), "PNG a");
  EXPECT_EQ(ads[1]->heading + ads[1]->picturePath, L"");
  EXPECT_EQ(ads[2]->heading, L"") << "a number is no text";
  EXPECT_EQ(std::tuple(ads[2]->adId, ads[2]->materialId), std::tuple(0, -3)) << "beyond 32 bits is no id";

  EXPECT_EQ(GetFile(AdFolder() + L"aesad.json"), answer);
}

TEST_F(AdBiddingTest, KeepsEachNonEmptyAnswerAsReceivedAndReadsOnlyJson) {
  CTestServer recorded;
  host->apis["GetAdviceInfoByASE"] = {WideToUtf8(recorded.Url("/bid")), TApiInfo::kGet};
  const CStringW kept = AdFolder() + L"aesad.json";
  PutFile(kept, "earlier");
  const struct {
    int status;
    const char* body;
    bool answered;
    const char* keptAfter;
  } cases[] = {
      {500, R"({"data":[{}]})", false, "earlier"},
      {200, "", true, "earlier"},
      {200, "{\"data\":{\"heading\":\"h\"}}", true, "{\"data\":{\"heading\":\"h\"}}"},  // Not a list.
      {200, "not JSON", true, "not JSON"},
  };
  for (const auto& [status, body, answered, keptAfter] : cases) {
    recorded.Answer("/bid", {.status = status, .body = body});
    std::vector<CRefPtr<TAdBidInfo>> ads;
    EXPECT_EQ(manager.GetAdviceInfoByASE(&ads, L""), answered) << body;
    EXPECT_TRUE(ads.empty()) << body;
    EXPECT_EQ(GetFile(kept), keptAfter) << body;
  }
  ASSERT_EQ(recorded.Requests().size(), std::size(cases));
  EXPECT_EQ(recorded.Requests()[0].method, "POST") << "a bid is a form POST whatever the record says";
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AdBiddingTest, FetchesAgainAPictureThatIsEmptyOrMissing) {
  const CStringW empty = server.Url("/img/a.png"), missing = server.Url("/img/gone.png");
  PutFile(HashedPicture(empty), "");
  server.Answer("/ostrel/bid", {.body = R"({"data":[{"adi":")" + WideToUtf8(empty) + R"("},{"adi":")" +
                                        WideToUtf8(missing) + R"("}]})"});
  std::vector<CRefPtr<TAdBidInfo>> ads;
  ASSERT_TRUE(manager.GetAdviceInfoByASE(&ads, L""));
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_EQ(ads[0]->picturePath, HashedPicture(empty));
  EXPECT_EQ(GetFile(HashedPicture(empty)), "PNG a");
  EXPECT_EQ(ads[1]->picturePath, L"");
  EXPECT_EQ(server.Fetches("/img/gone.png"), 2u) << "a missing picture is asked twice";
}

TEST_F(AdBiddingTest, CachesAnyPositionsAnswerUnderItsPositionAndContentKey) {
  server.Answer("/ostrel/bid", {.body = R"({"data":[{"heading":"h"}]})"});
  ASSERT_TRUE(manager.GetASECommonUrl(L"50200", kTicket, L"k é"));

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/ostrel/bid?positionId=50200&clientType=api");
  EXPECT_EQ(sent.Header("Content-Type"), kFormType);
  // The physical Wi-Fi adapter's address in place of the first adapter's.
  EXPECT_EQ(sent.body,
            "channel=QA7&contentDifferentiation=k%20%C3%A9&mac=a4c3f0123456&ostrelId=10042&pctype=Notebook&"
            "rvtick=t%20k%2F%C3%A9&sn=PF3KX7Q2&uname=user%40example.test&velarium=1&version=5.6.7");
  EXPECT_EQ(GetFile(AdFolder() + L"50200\\50200_k é.json"), R"({"data":[{"heading":"h"}]})");

  std::vector<CRefPtr<TAseAdInfo>> ads;
  ASSERT_TRUE(manager.ParseASECommonData(&ads, L"50200", L"k é"));
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0]->heading, L"h");
}

TEST_F(AdBiddingTest, SendsTheContentKeyForEveryPositionButOne) {
  server.Answer("/ostrel/bid", {.body = "{}"});
  const struct {
    const wchar_t* position;
    const wchar_t* key;
    const char* target;
    bool sendsKey;
    const wchar_t* file;
  } cases[] = {
      {L"50184", L"k", "/ostrel/bid?positionId=50184&clientType=api", false, L"50184\\50184_k.json"},
      {L"50200", L"", "/ostrel/bid?positionId=50200&clientType=api", true, L"50200\\50200_.json"},
      // What would end the value in the query is escaped; the position still names its folder.
      {L"a&b c#", L"k", "/ostrel/bid?positionId=a%26b%20c%23&clientType=api", true, L"a&b c#\\a&b c#_k.json"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& [position, key, target, sendsKey, file] = cases[i];
    ASSERT_TRUE(manager.GetASECommonUrl(position, L"", key)) << target;
    const TRecordedRequest sent = server.Requests().at(i);
    EXPECT_EQ(sent.target, target);
    EXPECT_EQ(sent.body.find("contentDifferentiation=") != std::string::npos, sendsKey) << target;
    EXPECT_EQ(GetFile(AdFolder() + file), "{}") << target;
  }
}

TEST_F(AdBiddingTest, DeletesAPositionsCacheWhenNoAnswerCameForIt) {
  CTestServer recorded;
  host->apis["GetASECommonUrl"] = {WideToUtf8(recorded.Url("/common")), TApiInfo::kGet};
  const CStringW cache = AdFolder() + L"50200\\50200_k.json";
  for (const auto& [status, answered] : {std::pair(500, false), std::pair(200, true)}) {
    PutFile(cache, "stale");
    recorded.Answer("/common", {.status = status, .body = ""});
    EXPECT_EQ(manager.GetASECommonUrl(L"50200", L"", L"k"), answered) << status;
    EXPECT_FALSE(Exists(cache)) << status;
  }
  ASSERT_EQ(recorded.Requests().size(), 2u);
  EXPECT_EQ(recorded.Requests()[0].target, "/common?positionId=50200&clientType=api");
  EXPECT_EQ(recorded.Requests()[0].method, "POST");

  PutFile(GetDataFolder() + L".._k.json", "kept");
  EXPECT_FALSE(manager.GetASECommonUrl(L"..", L"", L"k")) << "a position that leaves the ad folder";
  EXPECT_EQ(GetFile(GetDataFolder() + L".._k.json"), "kept");
  EXPECT_EQ(recorded.Requests().size(), 2u);
}

TEST_F(AdBiddingTest, SendsNothingWithoutAHostButStillDownloadsAPicture) {
  host.reset();
  PutFile(AdFolder() + L"50200\\50200_k.json", "{}");
  std::vector<CRefPtr<TAdBidInfo>> bids;
  EXPECT_FALSE(manager.GetAdviceInfoByASE(&bids, L""));
  EXPECT_FALSE(manager.GetASECommonUrl(L"50200", L"", L"k"));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(GetFile(AdFolder() + L"50200\\50200_k.json"), "{}") << "a request that was never made deletes nothing";

  const CStringW folder = GetExeFolder() + L"member";
  EXPECT_EQ(manager.DownloadPicture(folder, server.Url("/img/a.png")), folder + L"\\a.png");
  EXPECT_EQ(GetFile(folder + L"\\a.png"), "PNG a");
}

TEST_F(AdBiddingTest, ReadsAPositionsCacheAndKeepsItsPicturesBesideIt) {
  const CStringW folder = AdFolder() + L"50200\\";
  PutFile(folder + L"held.png", "held");
  const std::string cache = R"({"data":[{"heading":"h","adi":")" + WideToUtf8(server.Url("/img/a.png")) +
                            R"(","landingPage":"l","openWith":"o","contentDifferentiation":"c","desc":"d",
      "btn_desc":"b"},{"adi":")" +
                            WideToUtf8(server.Url("/img/gone.png")) + R"("},{"adi":")" +
                            WideToUtf8(server.Url("/img/held.png")) + R"("},null]})";
  PutFile(folder + L"50200_key.json", cache);

  std::vector<CRefPtr<TAseAdInfo>> ads;
  ASSERT_TRUE(manager.ParseASECommonData(&ads, L"50200", L"key"));
  ASSERT_EQ(ads.size(), 4u);
  const TAseAdInfo& first = *ads[0];
  EXPECT_EQ(std::tuple(first.heading, first.landingPage, first.openWith, first.contentDifferentiation, first.desc,
                       first.btn_desc),
            std::tuple(CStringW(L"h"), CStringW(L"l"), CStringW(L"o"), CStringW(L"c"), CStringW(L"d"), CStringW(L"b")));
  EXPECT_EQ(first.picturePath, folder + L"a.png");
  EXPECT_EQ(GetFile(folder + L"a.png"), "PNG a");
  EXPECT_EQ(ads[1]->picturePath, server.Url("/img/gone.png")) << "a picture that cannot be had is its URL";
  EXPECT_EQ(ads[2]->picturePath, folder + L"held.png");
  EXPECT_EQ(server.Fetches("/img/held.png"), 0u);
  EXPECT_EQ(ads[3]->picturePath, L"");
  EXPECT_EQ(server.Requests().size(), 2u) << "nothing but the two pictures";
}

TEST_F(AdBiddingTest, AnswersWhetherThePositionsCacheIsThere) {
  std::vector<CRefPtr<TAseAdInfo>> ads;
  EXPECT_FALSE(manager.ParseASECommonData(&ads, L"50200", L"key"));
  PutFile(AdFolder() + L"50200\\50200_key.json", "not JSON");
  EXPECT_TRUE(manager.ParseASECommonData(&ads, L"50200", L"key"));
  EXPECT_TRUE(ads.empty());
}

TEST_F(AdBiddingTest, RefusesAPositionOrContentKeyThatWouldLeaveTheAdFolder) {
  // Where each would have led.
  PutFile(GetDataFolder() + L".._k.json", "{}");
  PutFile(AdFolder() + L"x.json", "{}");
  const struct {
    const wchar_t* position;
    const wchar_t* key;
  } refused[] = {
      {L"..", L"k"}, {L"50200", L"..\\..\\x"}, {L"50200", L"../../x"}, {L"50200", L"a:b"}, {L"CON", L"k"}, {L"", L"k"},
  };
  for (const auto& [position, key] : refused) {
    std::vector<CRefPtr<TAseAdInfo>> ads;
    EXPECT_FALSE(manager.ParseASECommonData(&ads, position, key)) << WideToUtf8(position) << " " << WideToUtf8(key);
  }
}

TEST_F(AdBiddingTest, NamesADownloadedPictureSafelyAndAnswersTheUrlWhenItCannotBeHad) {
  host.reset();
  const CStringW folder = GetExeFolder() + L"member\\";
  const CStringW queried = server.Url("/img/a.png?v=2");
  const CStringW hashed = folder + Utf8ToWide(Md5HexOf(WideToUtf8(queried))) + L".png";
  EXPECT_EQ(manager.DownloadPicture(folder, queried), hashed);
  EXPECT_EQ(GetFile(hashed), "PNG a");

  PutFile(folder + L"picture.png", "held");
  EXPECT_EQ(manager.DownloadPicture(folder, L"picture.png"), folder + L"picture.png") << "used whole as the name";
  EXPECT_EQ(manager.DownloadPicture(folder, server.Url("/img/gone.png")), server.Url("/img/gone.png"));
  EXPECT_FALSE(Exists(folder + L"gone.png"));
}

}  // namespace
