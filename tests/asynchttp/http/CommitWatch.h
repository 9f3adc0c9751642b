#pragma once

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/Sandbox.h"

// What the process's memory counters call committed. Wine's count only the pages that have been written
// to, so room that is taken and never filled does not show.
inline SIZE_T CountedCommit() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PagefileUsage;
}

// Every private page that the process has committed, written to or not, which is what Windows charges
// it for. Wine keeps the state of each page as Windows does, so the walk tells the same on both.
inline SIZE_T MappedCommit() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const char* const next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;  // The top of the address space.
    at = next;
  }
  return total;
}

// The most memory that the process commits while this lives, above what it had at the start. Wine's own
// peak leaves out the large blocks, which its heap takes from the system and gives back one by one.
class CCommitWatch {
 public:
  // The sampler's own stack is committed before the first sample.
  explicit CCommitWatch(SIZE_T (*commit)() = CountedCommit) {
    m_sampler = std::thread([this, commit] {
      m_start = m_most = commit();
      m_started.Set();
      while (!m_stop) {
        m_most = std::max(m_most.load(), commit());
        Sleep(1);
      }
    });
    static_cast<void>(m_started.Wait());
  }
  ~CCommitWatch() { Stop(); }
  SIZE_T Growth() {
    Stop();
    return m_most - m_start;
  }

 private:
  void Stop() {
    m_stop = true;
    if (m_sampler.joinable()) m_sampler.join();
  }

  std::atomic<SIZE_T> m_start = 0;
  std::atomic<SIZE_T> m_most = 0;
  CTestEvent m_started;
  std::atomic<bool> m_stop = false;
  std::thread m_sampler;
};
