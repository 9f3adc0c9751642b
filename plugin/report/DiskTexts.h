#pragma once

#include "Platform/CStringW.h"

// What the disk list and the real-time state share.

inline constexpr double kGigabytesPerByte = 1.0 / (1 << 30);  // Windows shows sizes in units of 2^30

// The used share in percent, "%0.2f", of two sizes in the same unit; the empty text for a disk
// without a size, whose share is no number.
CStringW UsedRatioText(float used, float size);

// The disk's temperature as read, or empty when it is outside the range a disk can be at.
CStringW DiskTemperatureText(const CStringW& temperature);
