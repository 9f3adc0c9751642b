#pragma once

#include <optional>

#include "Platform/CStringW.h"

// A battery is worn out when it has lost half its capacity on a machine made at least this long ago.
inline constexpr double kWornOutDepletion = 50.0;
inline constexpr int kWornOutAgeDays = 450;

// The days from 1 January 1900 to a production date "yyyy-mm-dd"; none for a text that is not a year,
// month and day.
std::optional<int> ProductionDay(const CStringW& date);

// "good", or "bad" for a worn-out battery. The machine's age is asked of the warranty service only for
// a battery that has lost half its capacity; without a production date the battery counts as good.
const wchar_t* JudgeBatteryHealth(double depletion);
