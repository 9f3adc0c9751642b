#include "tests/support/HeapChecks.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

bool HeapsAreWhole() {
  std::vector<HANDLE> heaps(16);
  DWORD count = 0;
  // A heap made between the two calls leaves the list one short; the next call has room for it.
  while ((count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data())) > heaps.size()) {
    heaps.resize(count);
  }
  heaps.resize(count);
  return std::all_of(heaps.begin(), heaps.end(), [](HANDLE heap) { return HeapValidate(heap, 0, nullptr); });
}
