#pragma once

// Impersonates, on the calling thread, the user of the active console session, for as long as the
// object lives. Without such a user, or without the right to ask for their token, the thread keeps the
// process's identity. The code in between must stay on the thread.
class CImpersonateConsoleUser {
 public:
  CImpersonateConsoleUser() noexcept;
  CImpersonateConsoleUser(const CImpersonateConsoleUser&) = delete;
  CImpersonateConsoleUser& operator=(const CImpersonateConsoleUser&) = delete;
  ~CImpersonateConsoleUser();

  bool IsImpersonating() const noexcept { return m_impersonating; }

 private:
  bool m_impersonating = false;
};

// Whether this process runs in session 0, where services run. False when it cannot be told.
bool IsSessionZeroProcess() noexcept;
