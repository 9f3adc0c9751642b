#include <windows.h>

#include <gmock/gmock.h>

#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "tests/hostile/ServiceTable.h"
#include "tests/hostile/Watchdog.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// This program's log and the errors' shared one, as they stand.
std::string WholeLog() {
  const CStringW exe = GetExePath();
  std::string log = GetFile(TemporaryPath(exe.Mid(exe.ReverseFind(L'\\') + 1) + L".log"));
  if (Exists(TemporaryPath(L"ErrorLog.log"))) log += GetFile(TemporaryPath(L"ErrorLog.log"));
  return log;
}

// The secrets that the log holds.
std::vector<std::string> Leaked(const std::string& log, const std::vector<std::string>& secrets) {
  std::vector<std::string> found;
  for (const std::string& secret : secrets) {
    if (log.find(secret) != std::string::npos) found.push_back(secret);
  }
  return found;
}

// Every operation with its sound answer at the most detailed level, logged in the clear, and then no
// secret of the host, the deployment, the caller or the answers anywhere in the log.
TEST(LogSecrets, NoOperationLogsAToken) {
  SetOverride(L"g_ostrel_global_log_level", L"5");
  SetOverride(L"g_ostrel_log_encryped", L"0");
  const std::unique_ptr<CSimulatedMachine> machine =
      CSimulatedMachine::FromFile(SourcePath(L"tests\\machines\\laptop.json"));
  machine->Attach(GetModuleHandleW(nullptr));
  CRequestCounter requests;
  CTestServer server{L"localhost"};
  InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
  CAttachedHost host;
  std::string serverUrl = WideToUtf8(server.Url("/"));
  serverUrl.pop_back();
  AddServiceRecords(host, serverUrl);

  std::vector<std::shared_ptr<void>> prepared;
  for (const TServiceCase& operation : ServiceCases()) {
    std::string answer = operation.soundAnswer;
    for (size_t at = answer.find("$URL"); at != std::string::npos; at = answer.find("$URL", at)) {
      answer.replace(at, 4, serverUrl);
    }
    server.On(CTestServer::kAnyPath, [answer, &requests](const TRecordedRequest&) {
      requests.Count();
      return TTestAnswer{.body = answer};
    });
    const TCallContext context{.manager = GetDriverManager(),
                               .host = host,
                               .machine = *machine,
                               .answer = answer,
                               .serverUrl = Utf8ToWide(serverUrl),
                               .awaitRequests = [&](size_t count) { return requests.AwaitCount(count); }};
    if (operation.prepare) prepared.push_back(operation.prepare(context));
    requests.Reset();
    RunWatched(operation.name, [&] { operation.call(context); });
  }

  const std::string log = WholeLog();
  ASSERT_THAT(log, HasSubstr("[INF]")) << "the log is written in the clear";

  std::vector<std::string> secrets = {
      kCallerToken, WideToUtf8(host.ticket), host.accessToken, WideToUtf8(host.ctsToken),
      kTestRc4Key,  kTestBlowfishKey,        kTestSalt,        kTestAccessCode};
  secrets.insert(secrets.end(), std::begin(kAnswerSecrets), std::end(kAnswerSecrets));
  EXPECT_THAT(Leaked(log, secrets), IsEmpty());

  // The same scan finds a secret that does reach the log, at the most detailed level.
  LOG_AT(kLogDebug, L"leaked: %S", host.accessToken.c_str());
  EXPECT_THAT(Leaked(WholeLog(), secrets), ElementsAre(host.accessToken));
}

}  // namespace
