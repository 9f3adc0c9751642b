#pragma once

// What the raw value of SMART attribute 9 counts differs between drive families. No Windows header.

#include <cstdint>
#include <string_view>

enum EPowerOnUnit : int {
  kPowerOnUnitNone = 0,
  kPowerOnHours = 1,
  kPowerOnMinutes = 2,
  kPowerOnHalfMinutes = 3,
  kPowerOnSeconds = 4,
  kPowerOnTenMinutes = 5,
  kPowerOnHoursAboveBase = 6,  // the base is removed when the attribute is read
};

// The unit of a drive, from IDENTIFY: its model, firmware, major ATA version and transfer-mode code.
EPowerOnUnit GetPowerOnHoursUnit(std::string_view model, std::string_view firmware, int majorVersion, int transferCode);

// Hours, truncated.
uint32_t ConvertPowerOnHours(uint32_t raw, int unit);
