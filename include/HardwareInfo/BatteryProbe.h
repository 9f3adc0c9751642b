#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One battery as its driver describes it.
struct TBatteryInfo {
  std::wstring devicePath;
  std::string chemistry;             // Up to 4 characters, such as "LION"
  uint32_t designedCapacity = 0;     // mWh
  uint32_t fullChargedCapacity = 0;  // mWh
  float depletion = 0;               // percent of the designed capacity that is lost
  std::wstring manufacturerName = L"N/A";
  std::wstring uniqueId = L"N/A";
  uint32_t powerState = 0;
  uint32_t remainingCapacity = 0;  // mWh
  uint32_t voltage = 0;            // mV
  int32_t technology = 0;          // 0 primary, 1 rechargeable
};

// The device path of every present battery. 1, or -1 when the battery class cannot be listed.
int GetDevicePath(std::vector<std::wstring>& paths);

// One record per battery whose driver answered. 1, or -1 when the battery class cannot be listed.
int QueryBatteryInformation(std::vector<TBatteryInfo>& batteries);

// The share of the designed capacity that a full charge no longer reaches; 0 for a battery that holds
// more than it was designed for, or has no designed capacity.
float ComputeDepletion(uint32_t designedCapacity, uint32_t fullChargedCapacity);
