#include "HardwareInfo/SmartAttributes.h"

#include "HardwareInfo/PowerOnHours.h"

namespace {

constexpr size_t kFirstEntry = 2;
constexpr size_t kEntrySize = 12;
constexpr size_t kEntryCount = 30;
constexpr size_t kRawOffset = 5;

constexpr uint8_t kUnusedEntry = 0;
constexpr uint8_t kPowerOnTimeId = 9;
constexpr uint8_t kPowerCycleCountId = 12;
constexpr uint8_t kTemperatureId = 194;

constexpr int32_t kHighestTemperature = 99;  // above it the byte means something else
// Some SSDs start counting their hours here.
constexpr uint32_t kPowerOnHoursBase = 894803;

uint32_t Raw32(std::span<const uint8_t> entry) {
  const std::span<const uint8_t> raw = entry.subspan(kRawOffset);
  return raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24;
}

uint32_t Raw24(std::span<const uint8_t> entry) { return Raw32(entry) & 0xFFFFFF; }

// Only the low 32 bits count: drives keep other counters above them.
uint32_t ReadPowerOnRaw(std::span<const uint8_t> entry, int unit) {
  if (unit != kPowerOnHoursAboveBase) return Raw32(entry);
  const uint32_t raw = Raw24(entry);
  return raw < kPowerOnHoursBase ? 0 : raw - kPowerOnHoursBase;
}

}  // namespace

bool ParseSmartAttributes(std::span<const uint8_t> table, int powerOnUnit, TSmartValues& values) {
  bool used = false;
  for (size_t index = 0; index < kEntryCount; ++index) {
    const size_t offset = kFirstEntry + index * kEntrySize;
    if (offset + kEntrySize > table.size()) break;
    const std::span<const uint8_t> entry = table.subspan(offset, kEntrySize);
    if (entry[0] == kUnusedEntry) continue;
    used = true;

    switch (entry[0]) {
      case kPowerOnTimeId:
        values.powerOnHours =
            static_cast<int32_t>(ConvertPowerOnHours(ReadPowerOnRaw(entry, powerOnUnit), powerOnUnit));
        break;
      case kPowerCycleCountId: values.powerCycleCount = static_cast<int32_t>(Raw32(entry)); break;
      case kTemperatureId:
        if (entry[kRawOffset] != 0) values.temperature = entry[kRawOffset];
        if (values.temperature > kHighestTemperature) values.temperature = 0;
        break;
      default: break;
    }
  }
  return used;
}

int32_t ScanSmartTemperature(std::span<const uint8_t> table) {
  int32_t temperature = 0;
  for (size_t offset = kFirstEntry; offset + kRawOffset < table.size(); offset += kEntrySize) {
    if (table[offset] == kTemperatureId) temperature = table[offset + kRawOffset];
  }
  return temperature > 0 ? temperature : 0;
}
