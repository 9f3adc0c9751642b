#include "tests/support/HeapChecks.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<HANDLE> ProcessHeaps() {
  std::vector<HANDLE> heaps(16);
  DWORD count = 0;
  // A heap made between the two calls leaves the list one short; the next call has room for it.
  while ((count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data())) > heaps.size()) {
    heaps.resize(count);
  }
  heaps.resize(count);
  return heaps;
}

// Calls visit with each block in use, the heap locked meanwhile; a visit that answers false ends the walk.
template <typename TVisit>
void WalkBlocksInUse(HANDLE heap, TVisit visit) {
  if (!HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && !visit(entry)) break;
  }
  HeapUnlock(heap);
}

bool HoldsBlock(HANDLE heap, const void* block) {
  bool found = false;
  WalkBlocksInUse(heap, [&](const PROCESS_HEAP_ENTRY& entry) {
    const auto* data = static_cast<const char*>(entry.lpData);
    found = block >= data && block < data + entry.cbData;
    return !found;
  });
  return found;
}

// The C runtime makes its heap once, at its start, so the answer never changes.
HANDLE HeapOfNew() {
  static const HANDLE heap = [] {
    const auto probe = std::make_unique<char[]>(64);
    for (const HANDLE candidate : ProcessHeaps()) {
      if (HoldsBlock(candidate, probe.get())) return candidate;
    }
    return HANDLE{};
  }();
  return heap;
}

}  // namespace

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
  const std::vector<HANDLE> heaps = ProcessHeaps();
  return std::all_of(heaps.begin(), heaps.end(), [](HANDLE heap) { return HeapValidate(heap, 0, nullptr); });
}

THeapUse HeapUseOfNew() {
  THeapUse use;
  if (const HANDLE heap = HeapOfNew()) {
    WalkBlocksInUse(heap, [&](const PROCESS_HEAP_ENTRY& entry) {
      ++use.blocks;
      use.bytes += entry.cbData;
      return true;
    });
  }
  return use;
}
