// Each call that hands back bytes for the report to decode answers fewer of them than it was asked for,
// and still succeeds, while the laptop is reported.

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "tests/plugin/FaultyReport.h"

namespace {

// The calls that hand back bytes which the report decodes, each of which may give fewer than it was asked
// for and still succeed: the disks' and batteries' device requests, a monitor's EDID and the SMBIOS table.
const TCall kShortCalls[] = {
    {"DeviceIoControl", L"0x4D02C"},   // IOCTL_ATA_PASS_THROUGH: IDENTIFY and SMART
    {"DeviceIoControl", L"0x7C088"},   // SMART_RCV_DRIVE_DATA
    {"DeviceIoControl", L"0x294040"},  // IOCTL_BATTERY_QUERY_TAG
    {"DeviceIoControl", L"0x294044"},  // IOCTL_BATTERY_QUERY_INFORMATION
    {"DeviceIoControl", L"0x29404C"},  // IOCTL_BATTERY_QUERY_STATUS
    {"DeviceIoControl", L"0x560000"},  // IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS
    {"RegQueryValueExW", L"EDID"},    {"GetSystemFirmwareTable", L""},
};

// How much less a short answer gives. Off by one is the likeliest to go unseen, so scripts/test tries it
// and half; the sweep tries all three, on every call of those kinds that a clean report makes.
const char* const kShortenings[] = {"one byte", "half", "all"};

// A call that a report of the laptop makes only once a query has failed: the SMBIOS table, read for the
// machine's serial number and model when WMI cannot give them.
const std::pair<std::string_view, const char*> kRoadsToShortCalls[] = {
    {"GetSystemFirmwareTable", "Win32_ComputerSystemProduct"},
};

Json::Value LaptopReaching(const TCall& call) {
  Json::Value laptop = Laptop();
  for (const auto& [name, query] : kRoadsToShortCalls) {
    if (name != call.first) continue;
    Json::Value failure;
    failure["call"] = "IWbemServices::ExecQuery";
    failure["subject"] = query;
    laptop["failures"].append(failure);
  }
  return laptop;
}

bool TakesARoad(const TCall& call) {
  return std::ranges::any_of(kRoadsToShortCalls, [&](const auto& road) { return road.first == call.first; });
}

TEST(ReportFaults, ShortCallsAreOnesThatTheReportMakes) {
  for (const TCall& call : kShortCalls) {
    const TReport report = TakesARoad(call) ? Report(LaptopReaching(call)) : CleanReport();
    EXPECT_TRUE(std::ranges::any_of(report.answers, [&](const TAnswer& answer) { return answer.calls.contains(call); }))
        << call.first << " " << WideToUtf8(call.second);
  }
}

using TShortAnswer = std::tuple<TCall, std::string>;

std::vector<TShortAnswer> ShortAnswers() {
  std::vector<TCall> calls(std::begin(kShortCalls), std::end(kShortCalls));
  std::vector<std::string> shortenings(std::begin(kShortenings), std::end(kShortenings) - 1);
  if (std::getenv("SURVEYOR_FAULT_SWEEP")) {
    std::erase_if(calls, [](const TCall& call) { return !TakesARoad(call); });
    TCalls answered;
    for (const TAnswer& answer : CleanReport().answers) answered.insert(answer.calls.begin(), answer.calls.end());
    for (const TCall& call : answered) {
      if (std::ranges::any_of(kShortCalls, [&](const TCall& kind) { return kind.first == call.first; })) {
        calls.push_back(call);
      }
    }
    shortenings.push_back(std::end(kShortenings)[-1]);
  }
  std::vector<TShortAnswer> answers;
  for (const TCall& call : calls) {
    for (const std::string& shortening : shortenings) answers.emplace_back(call, shortening);
  }
  return answers;
}

class ShortAnswer : public testing::TestWithParam<TShortAnswer> {};

TEST_P(ShortAnswer, LeavesNineAnswersAndTheOtherCategories) {
  // Named, not bound: a lambda below takes the call.
  const TCall& call = std::get<0>(GetParam());
  const std::string& shortening = std::get<1>(GetParam());
  Json::Value laptop = LaptopReaching(call);
  const TReport& clean = CleanReport();
  const TReport cleanOnTheRoad = TakesARoad(call) ? Report(laptop) : clean;
  Json::Value failure;
  failure["call"] = call.first;
  failure["subject"] = WideToUtf8(call.second);
  failure["whole"] = true;
  failure["short"] = shortening;
  laptop["failures"].append(failure);

  ExpectSound(Report(laptop), cleanOnTheRoad, [&](const TAnswer& answer) { return answer.calls.contains(call); });
}

std::string NameOfShortAnswer(const testing::TestParamInfo<TShortAnswer>& info) {
  const auto& [call, shortening] = info.param;
  return NameOf(call.first, call.second) + "_" + NameOf(shortening, L"") + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Laptop, ShortAnswer, testing::ValuesIn(ShortAnswers()), NameOfShortAnswer);

}  // namespace
