#include <gmock/gmock.h>

#include "tests/support/LoadedPlugin.h"
#include "tests/support/Process.h"
#include "tests/support/TestServer.h"

namespace {

using testing::HasSubstr;

// The example of docs/host.md, run where a host has the plug-in: beside its Plugins folder. Its output is
// text of the console kind, with CR LF.
TEST(ExampleHost, SurveysTheMachineAndAsksTheWarrantyServiceAsTheDocumentSays) {
  CTestServer server;
  server.Answer("/warranty", {.body = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20"}]})"});
  InstallPlugin();
  ASSERT_TRUE(CopyFileW(BuildPath(L"docs/example/ExampleHost.exe"), L"ExampleHost.exe", TRUE));

  const TProcessResult result = CChildProcess(L"ExampleHost.exe " + server.Url("/warranty")).Wait();
  EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
  EXPECT_THAT(result.output, HasSubstr("Get-Capability: TRUE\r\n"));
  EXPECT_THAT(result.output, HasSubstr("  Disk: "));
  EXPECT_THAT(result.output, HasSubstr("Get-HardwareInfo: 9 responses, the last one final\r\n"));
  EXPECT_THAT(result.output, HasSubstr("event HttpRequestComplete 1\r\n"));
  EXPECT_THAT(result.output, HasSubstr("Warranty: product date 2019-05-20\r\n"));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0].body, testing::StartsWith(R"({"access_token":"example-token","sn":")"));
}

}  // namespace
