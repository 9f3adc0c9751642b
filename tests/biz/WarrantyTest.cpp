#include <windows.h>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "biz/DriverManager.h"
#include "biz/Warranty.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

constexpr wchar_t kSuiteKey[] = L"SOFTWARE\\Ostrel\\TideWatch";
constexpr wchar_t kWarrantyKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\Warranty";
constexpr char kPath[] = "/api/v2/ProductWarranty/pc";
constexpr char kSerial[] = "PF3KX7Q2";  // The simulated laptop's.

constexpr char kFullAnswer[] = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20 08:00:00","Name":"SOLA 14",
    "LaborStartDate":"2019-05-20 08:00:00","LaborEndDate":"2022-05-19 08:00:00",
    "WarrantyStartDate":"2019-06-01","WarrantyEndDate":"2023-06-01"}]})";

CStringW Cached(const wchar_t* name, const wchar_t* key = kWarrantyKey) {
  return GetRegistryValue(HKEY_LOCAL_MACHINE, key, name);
}

// The simulated laptop under the test, the warranty service on loopback over HTTPS at its built-in address.
class WarrantyTest : public testing::Test {
 protected:
  WarrantyTest() { InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port()))); }

  void Answer(std::string body, int status = 200) { server.Answer(kPath, {.status = status, .body = std::move(body)}); }

  CTestServer server{L"localhost"};

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(WarrantyTest, FetchesTheDatesOnceAndCachesThemWithoutTheirTime) {
  Answer(kFullAnswer);
  CStringW date = L"unchanged";
  ASSERT_TRUE(GetProductDate(date, false, "secret-local-token", false));
  EXPECT_EQ(date, L"2019-05-20");
  EXPECT_NE(g_pDriverManager.load(), nullptr);

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kPath);
  EXPECT_EQ(sent.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(sent.body, std::string(R"({"access_token":"secret-local-token","sn":")") + kSerial + "\"}\n");

  EXPECT_EQ(Cached(L"ProductDate"), L"2019-05-20");
  EXPECT_EQ(Cached(L"WarrantyStartDate"), L"2019-05-20");
  EXPECT_EQ(Cached(L"WarrantyEndDate"), L"2022-05-19");
  EXPECT_EQ(Cached(L"MachineSN", kSuiteKey), L"<absent>") << "the production date is not tied to a serial number";

  // From the cache now, also with cacheOnly.
  ASSERT_TRUE(GetProductDate(date, false, "", true));
  EXPECT_EQ(server.Requests().size(), 1u);

  CStringW start, end;
  ASSERT_TRUE(GetWarrantyDates(start, end, "t", false)) << "no serial number was cached, so it asks";
  EXPECT_EQ(std::tuple(start, end), std::tuple(CStringW(L"2019-05-20"), CStringW(L"2022-05-19")));
  EXPECT_EQ(Cached(L"MachineSN", kSuiteKey), CStringW(L"PF3KX7Q2"));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(WarrantyTest, AnswersFromACacheOfAnyLengthWithoutMakingTheManager) {
  PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"ProductDate", L"2019-05-20 08:00:00 and more");
  CStringW date;
  ASSERT_TRUE(GetProductDate(date, false, "", false));
  EXPECT_EQ(date, L"2019-05-20 08:00:00 and more");
  EXPECT_EQ(g_pDriverManager.load(), nullptr);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WarrantyTest, AsksNothingWhenOnlyTheCacheMayAnswer) {
  Answer(kFullAnswer);
  CStringW date = L"unchanged";
  EXPECT_FALSE(GetProductDate(date, false, "", true));
  EXPECT_EQ(date, L"unchanged");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WarrantyTest, KeepsTheWarrantyDatesOfAnAnswerWithoutAProductionDate) {
  Answer(R"({"err_code":0,"data":[{"LaborStartDate":"2019-05-20 08:00:00","LaborEndDate":"2022-05-19"}]})");
  CStringW date = L"unchanged";
  EXPECT_FALSE(GetProductDate(date, false, "", false));
  EXPECT_EQ(date, L"unchanged");
  EXPECT_EQ(Cached(L"ProductDate"), L"<absent>");
  EXPECT_EQ(Cached(L"WarrantyStartDate"), L"2019-05-20");
  EXPECT_EQ(Cached(L"WarrantyEndDate"), L"2022-05-19");
}

TEST_F(WarrantyTest, WritesNothingForAnAnswerThatCarriesNoDates) {
  const struct {
    int status;
    const char* body;
  } answers[] = {
      {200, R"({"err_code":7,"data":[{"ProductDate":"2019-05-20","LaborStartDate":"a","LaborEndDate":"b"}]})"},
      {200, R"({"err_code":0,"data":null})"},
      {200, R"({"err_code":0,"data":{"ProductDate":"2019-05-20"}})"},  // Not a list.
      {200, R"({"err_code":0,"data":[{"ProductDate":20190520}]})"},
      {200, "{}"},
      {200, "not JSON"},
      {500, kFullAnswer},
  };
  for (const auto& [status, body] : answers) {
    Answer(body, status);
    CStringW date = L"unchanged", start = L"s", end = L"e";
    EXPECT_FALSE(GetProductDate(date, false, "", false)) << body;
    EXPECT_FALSE(GetWarrantyDates(start, end, "", false)) << body;
    EXPECT_EQ(std::tuple(date, start, end), std::tuple(CStringW(L"unchanged"), CStringW(L"s"), CStringW(L"e")));
  }
  EXPECT_EQ(server.Requests().size(), 2 * std::size(answers));
  for (const wchar_t* name : {L"ProductDate", L"WarrantyStartDate", L"WarrantyEndDate"}) {
    EXPECT_EQ(Cached(name), L"<absent>") << name;
  }
  EXPECT_EQ(Cached(L"MachineSN", kSuiteKey), L"<absent>");
}

TEST_F(WarrantyTest, SyncsOnlyAnAnswerThatIsJson) {
  for (const auto& [body, synced] : {std::pair{"{}", true}, std::pair{"not JSON", false}}) {
    Answer(body);
    TWarrantyInfo warranty;
    EXPECT_EQ(GetDriverManager().SyncWarranty("", &warranty), synced) << body;
  }
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(WarrantyTest, UsesTheWarrantyCacheOfThisSerialNumberInAnyCase) {
  PutRegistryText(HKEY_LOCAL_MACHINE, kSuiteKey, L"MachineSN", L"pf3kx7q2");
  PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"WarrantyStartDate", L"2020-01-01");
  PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"WarrantyEndDate", L"2023-01-01");
  CStringW start, end;
  ASSERT_TRUE(GetWarrantyDates(start, end, "", false));
  EXPECT_EQ(std::tuple(start, end), std::tuple(CStringW(L"2020-01-01"), CStringW(L"2023-01-01")));
  EXPECT_TRUE(server.Requests().empty());

  // A forced refresh that fails still leaves the cached dates with the caller.
  Answer("{}");
  start = end = L"";
  EXPECT_FALSE(GetWarrantyDates(start, end, "", true));
  EXPECT_EQ(std::tuple(start, end), std::tuple(CStringW(L"2020-01-01"), CStringW(L"2023-01-01")));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WarrantyTest, FetchesAgainForAnotherSerialNumber) {
  PutRegistryText(HKEY_LOCAL_MACHINE, kSuiteKey, L"MachineSN", L"OTHER");
  PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"WarrantyStartDate", L"2020-01-01");
  PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"WarrantyEndDate", L"2023-01-01");
  Answer(kFullAnswer);
  CStringW start, end;
  ASSERT_TRUE(GetWarrantyDates(start, end, "", false));
  EXPECT_EQ(std::tuple(start, end), std::tuple(CStringW(L"2019-05-20"), CStringW(L"2022-05-19")));
  EXPECT_EQ(Cached(L"MachineSN", kSuiteKey), L"PF3KX7Q2");
  EXPECT_EQ(Cached(L"ProductDate"), L"2019-05-20");
}

TEST_F(WarrantyTest, AsksTheHostsServiceRecordWhenAHostIsAttached) {
  CTestServer hostsServer;
  hostsServer.Answer("/warranty", {.body = kFullAnswer});
  CAttachedHost host;
  host.apis["Warranty"] = {WideToUtf8(hostsServer.Url("/warranty")), TApiInfo::kPost};
  CStringW date;
  ASSERT_TRUE(GetProductDate(date, true, "", false));
  EXPECT_EQ(hostsServer.Requests().size(), 1u);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_THAT(host.Events(), testing::ElementsAre(L"HttpRequestComplete 1"));
}

TEST(Warranty, SendsNothingWhenTheDeploymentNamesNoWarrantyHost) {
  InstallSettings(MakeSettings());
  CStringW date = L"unchanged";
  EXPECT_FALSE(GetProductDate(date, false, "", false));
  EXPECT_EQ(date, L"unchanged");
}

}  // namespace
