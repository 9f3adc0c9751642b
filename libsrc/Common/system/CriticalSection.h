#pragma once

#include <windows.h>

#include <system_error>

// A lock that its owning thread may take again.
class CCriticalSection {
 public:
  CCriticalSection() {
    if (!InitializeCriticalSectionEx(&m_section, 0, 0)) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    }
  }
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;
  ~CCriticalSection() { DeleteCriticalSection(&m_section); }

 private:
  friend class CScopedLock;

  CRITICAL_SECTION m_section;
};

class [[nodiscard]] CScopedLock {
 public:
  enum ETry { kTry };

  explicit CScopedLock(CCriticalSection& lock) noexcept : m_locked(true), m_section(&lock.m_section) {
    EnterCriticalSection(m_section);
  }
  // Does not wait; ask IsLocked.
  CScopedLock(CCriticalSection& lock, ETry) noexcept
      : m_locked(TryEnterCriticalSection(&lock.m_section)), m_section(&lock.m_section) {}
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;
  ~CScopedLock() {
    if (m_locked) LeaveCriticalSection(m_section);
  }

  bool IsLocked() const noexcept { return m_locked; }

 private:
  bool m_locked;
  CRITICAL_SECTION* m_section;
};
