#pragma once

#include <functional>
#include <string>
#include <vector>

#include "biz/DriverManager.h"
#include "tests/biz/ServiceFixture.h"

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
  std::string answer;  // As the server gives it, for the operations that are handed an answer.
  CStringW serverUrl;  // "https://localhost:PORT".
};

struct TServiceCase {
  const char* name;
  std::string soundAnswer;
  // Calls the operations; what they return does not matter here, only that they come back.
  std::function<void(const TCallContext& context)> call;
};

const std::vector<TServiceCase>& ServiceCases();

// The host's records for the services that have no address of their own, all at the server.
void AddServiceRecords(CAttachedHost& host, const std::string& serverUrl);
