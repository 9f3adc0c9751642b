#include <windows.h>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "biz/IDriverManager.h"
#include "biz/Warranty.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/TestServer.h"

namespace {

TEST(AttachHostServices, AnswersTheOneManagerThatThenUsesTheHostUntilItDetaches) {
  CTestServer server;
  server.Answer("/warranty", {.body = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20"}]})"});
  const CLoadedPlugin plugin;
  auto* const attach = FindExport<decltype(AttachHostServices)>(plugin.Module(), "AttachHostServices");
  ASSERT_NE(attach, nullptr);

  CFakeHostServices host;
  host.apis["Warranty"] = {WideToUtf8(server.Url("/warranty")), TApiInfo::kPost};
  IDriverManager* const manager = attach(&host);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(attach(&host), manager);
  EXPECT_NE(manager->Init(), nullptr);

  TWarrantyInfo warranty;
  ASSERT_TRUE(manager->SyncWarranty("secret-host-token", &warranty));
  EXPECT_EQ(warranty.ProductDate, L"2019-05-20");
  EXPECT_THAT(server.Requests().at(0).body, testing::StartsWith(R"({"access_token":"secret-host-token","sn":")"));
  EXPECT_THAT(host.Events(), testing::ElementsAre(L"HttpRequestComplete 1"));

  // Without the host's record and without a deployment that names the service, nothing goes out.
  EXPECT_EQ(attach(nullptr), manager);
  EXPECT_FALSE(manager->SyncWarranty("", &warranty));
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(host.Events().size(), 1u);
}

}  // namespace
