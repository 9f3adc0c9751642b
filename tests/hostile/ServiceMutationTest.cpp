#include <windows.h>

#include <mutex>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "tests/hostile/Mutations.h"
#include "tests/hostile/ServiceTable.h"
#include "tests/hostile/Watchdog.h"
#include "tests/hostile/WriteSnapshot.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

using testing::IsEmpty;

// The broken answers tried on each operation on every run, besides the cuts and the wholes.
constexpr size_t kSampledMutations = 24;
constexpr uint32_t kSeed = 20'241'229;

std::string WithServer(std::string text, const std::string& serverUrl) {
  for (size_t at = text.find("$URL"); at != std::string::npos; at = text.find("$URL", at)) {
    text.replace(at, 4, serverUrl);
  }
  return text;
}

// The simulated laptop with a logged-in user, and every service at one HTTPS server on loopback that gives
// whatever answer the case has set, to every path.
class ServiceMutation : public testing::TestWithParam<size_t> {
 protected:
  ServiceMutation() {
    m_machine->Attach(GetModuleHandleW(nullptr));
    InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port())));
    AddServiceRecords(host, ServerUrl());
    server.On(CTestServer::kAnyPath, [this](const TRecordedRequest&) {
      m_requests.Count();
      const std::scoped_lock lock(m_lock);
      return TTestAnswer{.body = m_answer};
    });
  }

  TCallContext Context(const std::string& answer) {
    return {.manager = GetDriverManager(),
            .host = host,
            .machine = *m_machine,
            .answer = answer,
            .serverUrl = Utf8ToWide(ServerUrl()),
            .awaitRequests = [this](size_t count) { return m_requests.AwaitCount(count); }};
  }

  void Prepare(const TServiceCase& operation) {
    if (operation.prepare) m_prepared = operation.prepare(Context({}));
  }

  std::string ServerUrl() const {
    std::string url = WideToUtf8(server.Url("/"));
    url.pop_back();
    return url;
  }

  void Run(const TServiceCase& operation, const TMutation& mutation) {
    {
      const std::scoped_lock lock(m_lock);
      m_answer = mutation.text;
    }
    m_requests.Reset();
    RunWatched(std::string(operation.name) + ": " + mutation.name, [&] { operation.call(Context(mutation.text)); });
  }

  CTestServer server{L"localhost"};
  CAttachedHost host;

 private:
  std::unique_ptr<CSimulatedMachine> m_machine =
      CSimulatedMachine::FromFile(SourcePath(L"tests\\machines\\laptop.json"));
  std::mutex m_lock;
  std::string m_answer;
  CRequestCounter m_requests;
  std::shared_ptr<void> m_prepared;  // Goes before the machine that it may be attached to.
};

TEST_P(ServiceMutation, SurvivesEveryBrokenAnswerAndWritesOnlyInItsOwnPlaces) {
  const TServiceCase& operation = ServiceCases().at(GetParam());
  const std::string sound = WithServer(operation.soundAnswer, ServerUrl());
  Prepare(operation);
  const auto before = TakeWriteSnapshot();

  Run(operation, {"sound", sound});
  ASSERT_FALSE(server.Requests().empty()) << "the sound answer is asked for";

  for (const TMutation& mutation : Sample(MutateJson(sound), kSampledMutations, kSeed + GetParam())) {
    Run(operation, mutation);
  }
  EXPECT_THAT(NewEntries(before, TakeWriteSnapshot()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Operations, ServiceMutation, testing::Range<size_t>(0, ServiceCases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return std::string(ServiceCases().at(info.param).name);
                         });

}  // namespace
