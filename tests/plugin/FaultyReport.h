#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <json/value.h>

#include "PluginApi/HardwareInfoResponse.h"

// A report of the simulated laptop, through the built DLL, and what a report that met a fault must still be.

using TCall = std::pair<std::string, CStringW>;  // A call and its subject, as the machine records them.

// The machine matches subjects ignoring case, so that "ROOT\CIMV2" and "root\cimv2" fail as one.
struct TCallOrder {
  bool operator()(const TCall& left, const TCall& right) const {
    return std::pair(left.first, CStringW(left.second).MakeLower()) <
           std::pair(right.first, CStringW(right.second).MakeLower());
  }
};
using TCalls = std::set<TCall, TCallOrder>;

// What a receiver of one category keeps: its status, summary and every pair of every record.
struct TAnswer {
  EHardwareItem category{};
  int status = 0;
  std::vector<CStringW> lines;
  TCalls calls;  // Answered by the machine while the category was built.
};

struct TReport {
  std::vector<TAnswer> answers;
  long handlesLeft = 0;  // Beyond those before the plug-in was loaded, once it is freed again.
  long objectsLeft = 0;  // The machine's WMI objects still held once the report has returned.
};

// A report of the machine that the JSON describes, from a plug-in loaded for it alone.
TReport Report(const Json::Value& machineDescription);

// The laptop as tests/machines/laptop.json describes it.
Json::Value Laptop();

// The laptop as it is, its clean report run once per process.
const TReport& CleanReport();

// The laptop with its services already running, so that no report waits for one to start: the WMI
// classes are read all the same.
Json::Value RunningLaptop();

const TReport& CleanRunningReport();

// The report holds nine answers in their order, the last one final, the categories for which
// `metFault` is false as the clean report has them, and it gave back what it took.
void ExpectSound(const TReport& report, const TReport& clean, const std::function<bool(const TAnswer&)>& metFault);

// What a test name may hold.
std::string NameOf(std::string_view call, const CStringW& subject);
