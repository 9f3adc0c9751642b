#include <gmock/gmock.h>

#include "Common/text/Json.h"
#include "biz/DriverManager.h"
#include "biz/MemorySpec.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ShimModule.h"
#include "tests/support/TestServer.h"

namespace {

constexpr char kPath[] = "/api/m/hardware/v0/info";

class OpenApiTest : public testing::Test {
 protected:
  OpenApiTest() {
    InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
    Json::Value shim;
    shim["openAccessToken"] = "secret-open-token";
    shim["appName"] = "TideWatch";
    InstallShimModule(shim);
  }

  CTestServer server{L"localhost"};
};

TEST_F(OpenApiTest, PostsTheSerialNumberWithTheWrappersTokenAndAppendsThePositions) {
  // A record without a URL leaves the built-in address.
  PutFile(L"c:\\config.xml",
          R"(<suite><Globle><API>{"GetHWInfoFormIPSv2": {"Url": "", "Method": "get"}}</API></Globle></suite>)");
  server.Answer(kPath, {.body = R"({"data":[{"Name":"12.内存容量","Notes":"16GB"},{"Name":"x","Notes":7},
      {"Name":"14.插槽数量","Notes":"无"}]})"});
  std::vector<TMemorySpec> memory(1);
  ASSERT_TRUE(GetDriverManager().GetHWInfoFormIPSv2(&memory, L"secret-token"));
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_EQ(std::tuple(memory[1].size, memory[1].maxSize, memory[1].onBoard),
            std::tuple(CStringW(L"16"), CStringW(L"16"), CStringW(L"1")));

  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kPath);
  EXPECT_EQ(sent.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(sent.Header("Authorization"), "Bearer secret-open-token");
  EXPECT_EQ(sent.Header("L-App-Name"), "TideWatch");
  const CJsonView body = CJsonView::ParseOrNull(sent.body);
  EXPECT_EQ(body["access_token"].Text(), "secret-token");
  EXPECT_EQ(body["isTideWatch"].Text(), "true");
  EXPECT_TRUE(body["ProductSN"].Text());
}

TEST_F(OpenApiTest, AnswersFalseWithoutPositionsAndTrueForThoseBeforeAnUnstatedMaximum) {
  std::vector<TMemorySpec> memory;
  server.Answer(kPath, {.status = 503, .body = R"({"data":[{"Name":"108.标配内存","Notes":"8GB"}]})"});
  EXPECT_FALSE(GetDriverManager().GetHWInfoFormIPSv2(&memory, L""));
  server.Answer(kPath, {.body = R"({"data":{"Name":"108.标配内存","Notes":"8GB"}})"});
  EXPECT_FALSE(GetDriverManager().GetHWInfoFormIPSv2(&memory, L""));
  EXPECT_TRUE(memory.empty());

  server.Answer(kPath, {.body = R"({"data":[{"Name":"12.内存容量","Notes":"8GB"},
      {"Name":"14.插槽数量","Notes":"1个板载，1个插槽空余"}]})"});
  EXPECT_TRUE(GetDriverManager().GetHWInfoFormIPSv2(&memory, L""));
  EXPECT_EQ(memory.size(), 1u);
  EXPECT_THAT(ReadLog(), testing::Contains("[INF] crash..."));
}

}  // namespace
