#include <windows.h>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "tests/hostile/ServiceTable.h"
#include "tests/hostile/Watchdog.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Every operation with its sound answer at the most detailed level, logged in the clear, and then no
// secret of the host, the deployment, the caller or the answers anywhere in the log.
TEST(LogSecrets, NoOperationLogsAToken) {
  SetOverride(L"g_ostrel_global_log_level", L"5");
  SetOverride(L"g_ostrel_log_encryped", L"0");
  const std::unique_ptr<CSimulatedMachine> machine =
      CSimulatedMachine::FromFile(SourcePath(L"tests\\machines\\laptop.json"));
  machine->Attach(GetModuleHandleW(nullptr));
  CTestServer server{L"localhost"};
  InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
  CAttachedHost host;
  std::string serverUrl = WideToUtf8(server.Url("/"));
  serverUrl.pop_back();
  AddServiceRecords(host, serverUrl);

  for (const TServiceCase& operation : ServiceCases()) {
    std::string answer = operation.soundAnswer;
    for (size_t at = answer.find("$URL"); at != std::string::npos; at = answer.find("$URL", at)) {
      answer.replace(at, 4, serverUrl);
    }
    server.On(CTestServer::kAnyPath, [answer](const TRecordedRequest&) { return TTestAnswer{.body = answer}; });
    RunWatched(operation.name, [&] {
      operation.call(
          {.manager = GetDriverManager(), .host = host, .answer = answer, .serverUrl = Utf8ToWide(serverUrl)});
    });
  }

  const CStringW exe = GetExePath();
  std::string log = GetFile(TemporaryPath(exe.Mid(exe.ReverseFind(L'\\') + 1) + L".log"));
  if (Exists(TemporaryPath(L"ErrorLog.log"))) log += GetFile(TemporaryPath(L"ErrorLog.log"));
  ASSERT_THAT(log, HasSubstr("[INF]")) << "the log is written in the clear";

  std::vector<std::string> secrets = {
      kCallerToken, WideToUtf8(host.ticket), host.accessToken, WideToUtf8(host.ctsToken),
      kTestRc4Key,  kTestBlowfishKey,        kTestSalt,        kTestAccessCode};
  secrets.insert(secrets.end(), std::begin(kAnswerSecrets), std::end(kAnswerSecrets));
  for (const std::string& secret : secrets) EXPECT_THAT(log, Not(HasSubstr(secret)));
}

}  // namespace
