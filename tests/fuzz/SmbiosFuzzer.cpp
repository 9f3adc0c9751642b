#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Common/identity/SmbiosSystemRecord.h"
#include "Common/identity/SmbiosTable.h"
#include "HardwareInfo/MemoryDevices.h"
#include "HardwareInfo/MemorySlots.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Physical memory array (type 16): the capacity in KiB at 07h and the number of slots at 0Dh, which
// WMI reports as MaxCapacity and MemoryDevices. Memory device (type 17): its size in MiB at 0Ch.
constexpr uint8_t kPhysicalMemoryArray = 16;
constexpr size_t kArrayMaxCapacity = 0x07;
constexpr size_t kArrayDevices = 0x0D;
constexpr size_t kDeviceSize = 0x0C;

uint32_t Little(const TSmbiosStructure& structure, size_t offset, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | structure.Byte(offset + i);
  return value;
}

bool Within(std::span<const uint8_t> inner, std::span<const uint8_t> outer) {
  return inner.empty() || (inner.data() >= outer.data() && inner.data() + inner.size() <= outer.data() + outer.size());
}

void CheckText(const TSmbiosStructure& structure, uint8_t number) {
  const std::string_view text = structure.String(number);
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  FuzzCheck(Within(bytes, structure.strings), "a text lies inside its string set");
  FuzzCheck(text.find('\0') == std::string_view::npos, "a text holds no terminator");
}

void CheckStructure(const TSmbiosStructure& structure, std::span<const uint8_t> raw) {
  FuzzCheck(Within(structure.formatted, raw) && Within(structure.strings, raw), "a structure lies inside the table");
  FuzzCheck(structure.formatted.size() >= 4 && structure.formatted[0] == structure.type,
            "a structure begins with its header");
  // Every text, the number after the last, and the highest number there is.
  const size_t texts = structure.strings.empty() ? 0 : std::ranges::count(structure.strings, 0) + 1;
  for (size_t number = 0; number <= std::min<size_t>(texts + 1, 0xFF); ++number) {
    CheckText(structure, static_cast<uint8_t>(number));
  }
  CheckText(structure, 0xFF);
}

// The memory probe's path: the devices found in the table, spread over the slots of the array.
void SpreadMemory(const TSmbiosTable& table) {
  std::vector<TMemoryModule> modules;
  for (const TSmbiosStructure* device : FindSmbiosMemoryDevices(table)) {
    FuzzCheck(device->type == kSmbiosMemoryDevice, "only memory devices are found");
    modules.push_back({.capacity = Little(*device, kDeviceSize, 2) >> 10,
                       .onBoard = device->Byte(kMemoryDeviceFormFactor) == kFormFactorRowOfChips});
  }
  FuzzCheck(modules.size() <= kMaxMemoryDevices, "the probe looks at no more devices than it may");

  const TSmbiosStructure* array = table.Find(kPhysicalMemoryArray);
  if (!array) return;
  const uint64_t capacity = Little(*array, kArrayMaxCapacity, 4) >> 20;
  // The spread has no branch that more slots would reach; fewer keep the runs fast.
  const uint32_t slots = Little(*array, kArrayDevices, 1);

  std::vector<TMemoryModule> even = modules;
  SpreadSlotsEvenly(even, capacity, slots);
  FuzzCheck(even.size() >= slots, "every slot has an entry");
  const uint32_t onBoard = SpreadSlotsAroundOnBoard(modules, capacity, slots);
  FuzzCheck(modules.size() >= slots && onBoard <= slots, "every slot has an entry, and on-board ones are slots");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> raw(data, size);
  const TSmbiosTable table = ParseSmbiosTable(raw);
  for (const TSmbiosStructure& structure : table.structures) CheckStructure(structure, raw);
  SpreadMemory(table);

  const TSmbiosSystemRecord system = DecodeSmbiosSystemRecord(raw);
  FuzzCheck(system.uuid.empty() || system.uuid.size() == 32, "a UUID has 32 digits");
  return 0;
}
