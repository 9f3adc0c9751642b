#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PluginApi/HardwareInfoResponse.h"
#include "tests/plugin/report/Devices.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/SimulatedMachine.h"

// The built DLL's report on a simulated machine, as the report tests compare it.

// A machine of tests/machines/ by its name, such as "laptop".
inline CStringW ShippedMachineFile(const wchar_t* name) {
  return SourcePath(FormatText(L"tests/machines/%s.json", name));
}
inline std::string ShippedMachineJson(const wchar_t* name) { return GetFile(ShippedMachineFile(name)); }

// The loaded DLL on a shipped machine, for as long as the machine lives.
inline std::unique_ptr<CSimulatedMachine> AttachShippedMachine(const CLoadedPlugin& plugin, const wchar_t* name) {
  auto machine = CSimulatedMachine::FromFile(ShippedMachineFile(name));
  machine->Attach(plugin.Module());
  return machine;
}

// What a synchronous request hands to its callback on the machine that the JSON describes, which stands
// in for that request alone.
inline TResponses AskOn(const CLoadedPlugin& plugin, std::string_view machineJson,
                        const CStringW& command = L"Get-HardwareInfo") {
  CSimulatedMachine machine(machineJson);
  machine.Attach(plugin.Module());
  return plugin.Ask(command);
}

// A category's summary entry and the pairs of each of its records.
struct TCategory {
  CStringW summary;
  std::vector<TPairs> records;

  bool operator==(const TCategory&) const = default;
};

inline TCategory CategoryOf(const CHardwareInfoResponse& response) {
  TCategory category;
  VisitCategory(response.category, [&](auto summaryMember, auto itemsMember) {
    category.summary = response.summary.*summaryMember;
    for (const auto& item : response.*itemsMember) category.records.push_back(PairsOf(*item));
  });
  return category;
}

// Every category of a hardware report by its value.
using TReport = std::map<int, TCategory>;

inline TReport ReportOf(const TResponses& responses) {
  TReport report;
  for (const auto& response : responses) {
    const auto& hardware = static_cast<const CHardwareInfoResponse&>(*response);
    report[hardware.category] = CategoryOf(hardware);
  }
  return report;
}
