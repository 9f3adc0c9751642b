#include "HardwareInfo/MemorySlots.h"

#include <algorithm>

namespace {

// The module of the slot, or a new entry for the empty slot.
TMemoryModule& SlotEntry(std::vector<TMemoryModule>& modules, uint32_t slot) {
  if (slot >= modules.size()) modules.emplace_back();
  return modules[slot];
}

}  // namespace

void SpreadSlotsEvenly(std::vector<TMemoryModule>& modules, uint64_t arrayCapacity, uint32_t slots) {
  for (uint32_t slot = 0; slot < slots; ++slot) SlotEntry(modules, slot).slotCapacity = arrayCapacity / slots;
}

uint32_t SpreadSlotsAroundOnBoard(std::vector<TMemoryModule>& modules, uint64_t arrayCapacity, uint32_t slots) {
  uint32_t onBoard = 0;
  uint64_t remaining = arrayCapacity;
  const size_t filled = std::min<size_t>(slots, modules.size());
  for (size_t slot = 0; slot < filled; ++slot) {
    if (!modules[slot].onBoard) continue;
    ++onBoard;
    // Firmware may report less capacity than is soldered; the share then stays 0 rather than wrapping.
    remaining -= std::min(remaining, modules[slot].capacity);
  }

  const uint32_t sharers = slots > onBoard ? slots - onBoard : slots;
  for (uint32_t slot = 0; slot < slots; ++slot) {
    TMemoryModule& entry = SlotEntry(modules, slot);
    entry.slotCapacity = entry.onBoard ? entry.capacity : remaining / sharers;
  }
  return onBoard;
}
