#pragma once

#include <windows.h>

// A lock that needs no clean-up and may be waited on with a condition variable. Not re-entrant.
class CSlimLock {
 public:
  CSlimLock() noexcept = default;
  CSlimLock(const CSlimLock&) = delete;
  CSlimLock& operator=(const CSlimLock&) = delete;

 private:
  friend class CSlimLockHolder;

  SRWLOCK m_lock = SRWLOCK_INIT;
};

class [[nodiscard]] CSlimLockHolder {
 public:
  explicit CSlimLockHolder(CSlimLock& lock) noexcept : m_lock(&lock.m_lock) { AcquireSRWLockExclusive(m_lock); }
  CSlimLockHolder(const CSlimLockHolder&) = delete;
  CSlimLockHolder& operator=(const CSlimLockHolder&) = delete;
  ~CSlimLockHolder() { ReleaseSRWLockExclusive(m_lock); }

  // Gives the lock up until the variable is woken, and holds it again on return.
  void Wait(CONDITION_VARIABLE& condition) noexcept { SleepConditionVariableSRW(&condition, m_lock, INFINITE, 0); }

 private:
  SRWLOCK* m_lock;
};
