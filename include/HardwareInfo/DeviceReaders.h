#pragma once

#include "Platform/CStringW.h"

// Facts that the WMI readers take from elsewhere than their WMI class.

// The CPU's 48-character brand string and a terminator; 48, or 0 when the CPU has none.
int GetCpuBrandString(char* buffer);

// "count * sizeKB" of the level-1 data, level-1 instruction and level-2 caches.
bool GetProcessorCacheInfo(CStringW& level1Data, CStringW& level1Code, CStringW& level2);

// "yyyy-mm-dd" of a CIM date-time text; characters that it lacks are left out.
CStringW FormatCimDate(const CStringW& cimDate);

// The first thermal zone in whole degrees Celsius, or the empty text.
CStringW QueryThermalZoneTemperature();
