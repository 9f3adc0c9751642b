#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "biz/DriverManager.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/SimulatedMachine.h"

// The token that the table hands to every operation that takes one, and the secrets of its answers.
inline constexpr char kCallerToken[] = "secret-caller-token";
inline constexpr wchar_t kCallerTokenW[] = L"secret-caller-token";
inline constexpr const char* kAnswerSecrets[] = {"secret-password", "secret-login-token", "secret-service-ticket"};

// One operation, or a few that read what the first one kept, and the answer that its service gives when
// all is well. "$URL" in the answer stands for the server's address, so that its pictures are fetched too.
// What an operation is called with.
struct TCallContext {
  CDriverManager& manager;
  CAttachedHost& host;
  CSimulatedMachine& machine;
  std::string answer;  // As the server gives it, for the operations that are handed an answer.
  CStringW serverUrl;  // "https://localhost:PORT".
  // Waits until the server has had this many requests since the call began; false when they do not come.
  std::function<bool(size_t count)> awaitRequests;
};

struct TServiceCase {
  const char* name;
  std::string soundAnswer;
  // Calls the operations; what they return does not matter here, only that they come back.
  std::function<void(const TCallContext& context)> call;
  // Puts in place what the operations need besides their services, once before the first call; what it
  // answers is kept until after the last.
  std::function<std::shared_ptr<void>(const TCallContext& context)> prepare{};
};

// Counts the requests that reach a server, for the calls that must wait for a worker's request.
class CRequestCounter {
 public:
  void Reset();
  void Count();
  bool AwaitCount(size_t count);

 private:
  std::mutex m_lock;
  std::condition_variable m_counted;
  size_t m_count = 0;
};

const std::vector<TServiceCase>& ServiceCases();

// The host's records for the services that have no address of their own, all at the server.
void AddServiceRecords(CAttachedHost& host, const std::string& serverUrl);
