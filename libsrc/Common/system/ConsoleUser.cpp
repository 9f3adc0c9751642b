#include "Common/system/ConsoleUser.h"

#include <windows.h>

#include <wtsapi32.h>

#include <atomic>

#include "Platform/Handle.h"

namespace {

constexpr int kUnknown = -1;

// Two threads may both compute it; they find the same answer.
std::atomic<int> g_sessionZero = kUnknown;

}  // namespace

CImpersonateConsoleUser::CImpersonateConsoleUser() noexcept {
  CHandle token;
  if (!WTSQueryUserToken(WTSGetActiveConsoleSessionId(), token.Put())) return;
  CHandle primary;
  if (!DuplicateTokenEx(token.Get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, primary.Put())) {
    return;
  }
  m_impersonating = ImpersonateLoggedOnUser(primary.Get());
}

CImpersonateConsoleUser::~CImpersonateConsoleUser() {
  if (m_impersonating) RevertToSelf();
}

bool IsSessionZeroProcess() noexcept {
  int known = g_sessionZero.load();
  if (known == kUnknown) {
    DWORD session = 0;
    known = ProcessIdToSessionId(GetCurrentProcessId(), &session) && session == 0;
    g_sessionZero.store(known);
  }
  return known != 0;
}
