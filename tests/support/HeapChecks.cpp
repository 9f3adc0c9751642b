#include "tests/support/HeapChecks.h"

#include <windows.h>

#include <cstdint>

bool HeapKeepsFreedBlocks() {
  // An ordinary heap answers a request with the block of that size just freed; 64 KiB is beyond the
  // low-fragmentation heap, whose buckets could answer with a neighbour instead.
  constexpr SIZE_T kBlock = 64 * 1024;
  constexpr int kTries = 4;
  const HANDLE heap = GetProcessHeap();
  for (int attempt = 0; attempt < kTries; ++attempt) {
    void* const first = HeapAlloc(heap, 0, kBlock);
    if (!first) return false;
    const auto freed = reinterpret_cast<uintptr_t>(first);
    HeapFree(heap, 0, first);
    void* const second = HeapAlloc(heap, 0, kBlock);
    if (!second) return false;
    const bool reused = reinterpret_cast<uintptr_t>(second) == freed;
    HeapFree(heap, 0, second);
    if (reused) return false;
  }
  return true;
}
