#pragma once

#include <atomic>
#include <string>

#include "Platform/CStringW.h"
#include "PluginApi/HardwareInfoResponse.h"

// The plug-in's hardware answer as the services want it: its nine summaries and a few of its values, in
// UTF-8.
struct TDriverHardwareInfo {
  std::string cpuSummary;
  std::string boardSummary;
  std::string memorySummary;
  std::string diskSummary;
  std::string batterySummary;
  std::string displaySummary;
  std::string monitorSummary;
  std::string soundSummary;
  std::string netCardSummary;
  std::string hdType;   // "机械硬盘" or "固态硬盘", of the first disk.
  std::string hdRatio;  // The first disk's usage ratio, as a number.
  std::string hdSize;   // The first disk's size in gigabytes, as a number.
  std::string memoryType;
  std::string memorySize;       // Each module's capacity in gigabytes, in decimal, joined by ",".
  std::string memoryTotalSize;  // Each module's slot maximum, the same way.
  std::string memoryFrequency;
  std::string memoryTotalSlots;  // Decimal.
  std::string memoryUsedSlots;   // Decimal: the modules whose capacity is not 0.
};

// The whole answer, once CDriverManager::SyncGetHardwareInfo has answered true, and null until then. It is
// neither changed nor freed afterwards.
extern std::atomic<const TDriverHardwareInfo*> driver_hardwareInfo;

// Copies what the answer of one category gives the record. An answer of an unknown category changes nothing.
void CopyHardwareAnswer(const CHardwareInfoResponse& response, TDriverHardwareInfo& record);

// The leading digits and points of the text, or "0" when it begins with neither: "1.5TB" gives "1.5".
CStringW GetNumericPrefix(const CStringW& text);
