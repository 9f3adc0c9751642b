/*
 * Parses arbitrary bytes as a SMART table under each power-on unit, then scans the same bytes for
 * a temperature. The parser must stay within 0 to 99, the scan only within one byte.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "HardwareInfo/PowerOnHours.h"
#include "HardwareInfo/SmartAttributes.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> table(data, size);
  // Every unit, and one that no drive has.
  for (int unit = kPowerOnUnitNone; unit <= kPowerOnHoursAboveBase + 1; ++unit) {
    // Fresh for each unit, so no temperature carries over.
    TSmartValues values;
    ParseSmartAttributes(table, unit, values);
    FuzzCheck(values.temperature >= 0 && values.temperature <= 99, "the temperature is a plausible one");
  }
  const int32_t temperature = ScanSmartTemperature(table);
  FuzzCheck(temperature >= 0 && temperature <= 0xFF, "the temperature is one byte");
  return 0;
}
