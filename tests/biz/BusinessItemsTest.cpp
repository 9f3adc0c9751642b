#include <windows.h>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "biz/BusinessInfo.h"
#include "tests/biz/PluginFixture.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/LogReader.h"

namespace {

constexpr wchar_t kWarrantyKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\Warranty";

// The names of a query's pairs in order.
std::vector<std::string> QueryNames(const std::string& target) {
  std::vector<std::string> names;
  size_t start = target.find('?');
  while (start != std::string::npos) {
    const size_t end = target.find('&', start + 1);
    const std::string pair = target.substr(start + 1, end == std::string::npos ? end : end - start - 1);
    names.push_back(pair.substr(0, pair.find('=')));
    start = end;
  }
  return names;
}

// The signed DLL on the simulated laptop, whose warranty is cached, with a host whose record names the
// business-information service on loopback.
class BusinessItemsTest : public PluginOnLaptopTest {
 protected:
  BusinessItemsTest() {
    PutRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ostrel\\TideWatch", L"MachineSN", L"PF3KX7Q2");
    PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"WarrantyStartDate", L"2020-01-01");
    PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"WarrantyEndDate", L"2023-01-01");
    host.apis["BusinessInfomation"] = {WideToUtf8(server.Url("/business")), TApiInfo::kGet};
    server.Answer("/p/a.png", {.body = "PNG a"});
    LoadPlugin(true);
  }

  std::vector<std::string> PluginLog() const { return ReadLog(PluginPath()); }
};

TEST_F(BusinessItemsTest, DescribesThisMachineAndKeepsTheItemsThatCanBeShown) {
  const std::string picture = WideToUtf8(server.Url("/p/a.png"));
  server.Answer("/business", {.body = R"({"data":[{"adm":[
      {"adt":"%E6%A0%87%20t","adi":")" +
                                      picture + R"(","btn":"b","adurl":"u","clickUrl":"c%3D1","describe":"d"},
      {"adt":"no adurl","adi":"","btn":"b"},
      {"adt":"no picture","adi":"","btn":"b","adurl":"u"}]}]})"});
  std::vector<CRefPtr<TBusinessInfo>> items;
  ASSERT_TRUE(manager->GetBusinessInfo(&items));

  ASSERT_EQ(server.Requests().size(), 2u) << "the query, then the one picture";
  const TRecordedRequest sent = server.Requests()[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_THAT(QueryNames(sent.target),
              testing::ElementsAre("securityCode", "websiteID", "positionID", "width", "height", "ostrelId",
                                   "websiteID", "pctype", "rvtick", "mac", "sn", "hdType", "hdSize", "hdRatio",
                                   "memoryType", "memorySize", "memoryTotalSize", "memoryFrequency", "memoryUsedSlots",
                                   "memoryTotalSlots", "warrantyBegin", "warrantyEnd"));
  // The access code's "=" are encoded; the website goes twice, as the service has always been sent it.
  EXPECT_THAT(sent.target, testing::StartsWith("/business?securityCode=VGVzdCBhY2Nlc3MgY29kZSwgbm90IHJlYWwhIQ%3D%3D&"
                                               "websiteID=10028&positionID=50038&width=1&height=1&ostrelId=10042&"
                                               "websiteID=10028&pctype="));
  EXPECT_THAT(sent.target, testing::HasSubstr("&rvtick=secret-ticket&mac=A4-C3-F0-12-34-56&"));
  EXPECT_THAT(sent.target, testing::EndsWith("&warrantyBegin=2020-01-01&warrantyEnd=2023-01-01"));
  // The request's line in the log keeps the access code and the ticket to itself.
  EXPECT_THAT(PluginLog(), testing::Contains(testing::HasSubstr("?securityCode=******&websiteID=10028")));
  EXPECT_THAT(PluginLog(), testing::Each(testing::AllOf(testing::Not(testing::HasSubstr("VGVzdCBhY2Nlc3MgY29kZSwg")),
                                                        testing::Not(testing::HasSubstr("secret-")))));

  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::tuple(items[0]->adt, items[0]->btn, items[0]->clickUrl, items[0]->describe),
            std::tuple(CStringW(L"标 t"), CStringW(L"b"), CStringW(L"c=1"), CStringW(L"d")));
  EXPECT_EQ(GetFile(items[0]->picturePath), "PNG a");
  EXPECT_THAT(WideToUtf8(items[0]->picturePath), testing::EndsWith("\\business\\" + Md5HexOf(picture) + ".png"));
  EXPECT_EQ(std::tuple(items[1]->adt, items[1]->picturePath), std::tuple(CStringW(L"no picture"), CStringW()));
}

TEST_F(BusinessItemsTest, AddsNothingForAnAnswerWithoutItemLists) {
  for (const char* body : {R"({"data":{"adm":[]}})", R"({"data":[]})", R"({"data":[{"adm":{}}]})", "not JSON"}) {
    server.Answer("/business", {.body = body});
    std::vector<CRefPtr<TBusinessInfo>> items;
    EXPECT_FALSE(manager->GetBusinessInfo(&items)) << body;
    EXPECT_TRUE(items.empty()) << body;
  }
  host.apis.clear();
  std::vector<CRefPtr<TBusinessInfo>> items;
  EXPECT_FALSE(manager->GetBusinessInfo(&items)) << "no record";
  EXPECT_EQ(server.Requests().size(), 4u);

  // This machine's values come first: a warranty that is not cached is asked for all the same.
  PutRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ostrel\\TideWatch", L"MachineSN", L"ANOTHER");
  host.apis["Warranty"] = {WideToUtf8(server.Url("/warranty")), TApiInfo::kPost};
  EXPECT_FALSE(manager->GetBusinessInfo(&items));
  ASSERT_EQ(server.Requests().size(), 5u);
  EXPECT_EQ(server.Requests().back().target, "/warranty");
}

}  // namespace
