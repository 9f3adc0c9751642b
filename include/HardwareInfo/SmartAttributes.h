#pragma once

// Decodes the attribute table of SMART READ DATA: a 2-byte revision, then 30 entries of 12 bytes
// (id, 2 flag bytes, current, worst, 6 raw bytes little-endian, 1 reserved). No Windows header.

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kSmartDataSize = 512;

struct TSmartValues {
  int32_t powerOnHours = -1;  // -1: the table has no power-on time
  int32_t temperature = 0;    // degrees Celsius, 0: unknown
  int32_t powerCycleCount = 0;
};

// Fills the values that the table holds, in the unit of GetPowerOnHoursUnit. Later entries of an id
// win. True when any entry is in use. Entries that the data does not hold whole are not read.
bool ParseSmartAttributes(std::span<const uint8_t> table, int powerOnUnit, TSmartValues& values);

// The temperature in a table of any length, as the storage driver's WMI class hands it over; 0 when
// it holds none.
int32_t ScanSmartTemperature(std::span<const uint8_t> table);
