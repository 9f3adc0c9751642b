// Each call of a table, or with SURVEYOR_FAULT_SWEEP=1 each call that a clean report makes, fails
// while the laptop is reported.

#include <algorithm>
#include <cstdlib>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "tests/plugin/FaultyReport.h"

namespace {

// One call of each kind, across the categories.
const TCall kTableOfCalls[] = {
    {"CoCreateInstance", L"WbemAdministrativeLocator"},
    {"IWbemLocator::ConnectServer", L"root\\cimv2"},
    {"CoSetProxyBlanket", L""},
    {"OpenSCManagerW", L""},
    {"StartServiceW", L"wmiApSrv"},
    {"IWbemServices::ExecQuery", L"SELECT * FROM Win32_DiskDrive"},
    {"IEnumWbemClassObject::Next", L"Win32_PhysicalMemory"},
    {"IWbemClassObject::Get", L"Win32_VideoController.AdapterRAM"},
    {"GetPhysicallyInstalledSystemMemory", L""},
    {"CreateFileW", L"\\\\.\\PHYSICALDRIVE0"},
    {"DeviceIoControl", L"0x7C088"},   // SMART_RCV_DRIVE_DATA: the temperature comes from WMI instead.
    {"DeviceIoControl", L"0x294044"},  // IOCTL_BATTERY_QUERY_INFORMATION
    {"SetupDiGetClassDevsW", L""},
    {"EnumDisplayDevicesW", L"\\\\.\\DISPLAY1"},
    {"RegQueryValueExW", L"EDID"},
};

TEST(ReportFaults, TableNamesOnlyCallsThatTheReportMakes) {
  TCalls answered;
  for (const TAnswer& answer : CleanReport().answers) answered.insert(answer.calls.begin(), answer.calls.end());
  for (const TCall& call : kTableOfCalls)
    EXPECT_TRUE(answered.contains(call)) << call.first << " " << WideToUtf8(call.second);
}

std::vector<TCall> CallsToFail() {
  if (!std::getenv("SURVEYOR_FAULT_SWEEP")) return {std::begin(kTableOfCalls), std::end(kTableOfCalls)};
  TCalls answered;
  for (const TAnswer& answer : CleanReport().answers) answered.insert(answer.calls.begin(), answer.calls.end());
  return {answered.begin(), answered.end()};
}

std::vector<std::string> NamesOfCalls() {
  std::vector<std::string> names;
  for (const TCall& call : CallsToFail()) {
    std::string name = NameOf(call.first, call.second);
    // Subjects that differ only in their punctuation.
    while (std::ranges::find(names, name) != names.end()) name += "_";
    names.push_back(name);
  }
  return names;
}

class FailedCall : public testing::TestWithParam<TCall> {};

TEST_P(FailedCall, LeavesNineAnswersAndTheOtherCategories) {
  const auto& [call, subject] = GetParam();
  Json::Value laptop = Laptop();
  Json::Value failure;
  failure["call"] = call;
  failure["subject"] = WideToUtf8(subject);
  failure["whole"] = true;
  laptop["failures"].append(failure);

  const TReport& clean = CleanReport();  // First, so that the faulty report is not the process's first.
  ExpectSound(Report(laptop), clean, [&](const TAnswer& answer) { return answer.calls.contains(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Laptop, FailedCall, testing::ValuesIn(CallsToFail()),
                         [](const testing::TestParamInfo<TCall>& info) { return NamesOfCalls()[info.index]; });

}  // namespace
