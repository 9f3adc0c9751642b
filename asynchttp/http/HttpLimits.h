#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

// What one exchange may take of the process that it runs in. The host lends this library its memory, its
// disk and its threads, and no server, however broken or hostile, may keep them.

// The longest that a blocking exchange takes, from the start of the request to the last byte of the answer:
// twice the 30 s that any one step may wait, so that a server that is slow at one step still answers.
inline constexpr DWORD kExchangeDeadlineMs = 60'000;
// The pace of a slow mobile line. An upload earns one second more for each this many bytes that it sends, so
// that a large log is not cut off.
inline constexpr uint64_t kSlowLineBytesPerSecond = 16 * 1024;
// The largest answer that is read into memory. The services answer in JSON of a few kilobytes; their
// longest lists of messages and ads stay far below this.
inline constexpr uint64_t kMaxAnswerBytes = 16 << 20;

struct THttpLimits {
  // A download of a large file over a slow line needs a longer one.
  DWORD deadlineMs = kExchangeDeadlineMs;
  // The most bytes of the answer's body; 0 for the default, which is kMaxAnswerBytes for a body read into
  // memory and no ceiling for a body that goes to a file or a callback.
  uint64_t maxBodyBytes = 0;
};

// What ended an exchange before its answer was whole: one of its limits, or an answer that tells no
// length that can be trusted.
enum class EHttpLimit { kNone, kBodyCeiling, kDeadline, kUnreadableLength };

// The time left of an exchange. Read from any thread.
class CExchangeDeadline {
 public:
  void Start(DWORD budgetMs) {
    m_start = GetTickCount64();
    m_budgetMs = budgetMs;
    m_earnedBytes = 0;
  }
  // The body that the request sends, which earns time at the pace of a slow line. Sent again after a
  // redirect or on a second try, it earns no more.
  void AllowForUpload(uint64_t bytes) {
    uint64_t earned = m_earnedBytes.load();
    while (bytes > earned && !m_earnedBytes.compare_exchange_weak(earned, bytes)) {
    }
  }
  // 0 once the deadline has passed.
  DWORD RemainingMs() const {
    const uint64_t end = m_start + m_budgetMs + m_earnedBytes.load() * 1000 / kSlowLineBytesPerSecond;
    const uint64_t now = GetTickCount64();
    return now >= end ? 0 : static_cast<DWORD>(std::min<uint64_t>(end - now, MAXDWORD - 1));
  }
  bool Passed() const { return RemainingMs() == 0; }

 private:
  std::atomic<uint64_t> m_start = 0;
  std::atomic<DWORD> m_budgetMs = kExchangeDeadlineMs;
  std::atomic<uint64_t> m_earnedBytes = 0;
};
