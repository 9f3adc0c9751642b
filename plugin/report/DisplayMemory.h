#pragma once

#include <cstdint>

#include "Platform/CStringW.h"

// The sources of an adapter's video memory other than WMI, best first for each vendor.

// From the suite's thermal plug-in, for NVIDIA adapters: megabytes, 0 when it is not at hand or does
// not know. The host's copy is asked; without a host, a signed HeatLedger.dll beside this DLL is loaded.
int QuerySiblingGpuMemory();

// Bytes, as the suite's helper program stored them for the adapter of that vendor and device id; 0 when
// unknown. Runs the helper when nothing is stored, and once more in the background for the next report.
uint64_t QueryGpuMemoryFromHelper(const CStringW& vendorDeviceId);
