// Each call that hands back bytes for the report to decode answers fewer of them than it was asked for,
// and still succeeds, while the laptop is reported.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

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

// What the battery probe makes of a short answer of the battery's driver, as the laptop would be if its driver
// said no more than that: without its tag or its information the battery is left out; without its status it
// keeps the zeros of the status.
const struct {
  const wchar_t* request;
  std::vector<const char*> unanswered;  // The battery's members that go unanswered; none: the whole battery.
} kShortBatteryAnswers[] = {
    {L"0x294040", {}},                                             // the tag
    {L"0x294044", {}},                                             // the information
    {L"0x29404C", {"powerState", "capacity", "voltage", "rate"}},  // the status
};

std::optional<Json::Value> LaptopAsTheBatteryProbeTakesIt(const TCall& call) {
  const auto rule = std::ranges::find_if(kShortBatteryAnswers, [&](const auto& answer) {
    return call.first == "DeviceIoControl" && call.second == answer.request;
  });
  if (rule == std::end(kShortBatteryAnswers)) return std::nullopt;
  Json::Value laptop = Laptop();
  Json::Value& batteries = laptop["batteries"];
  if (rule->unanswered.empty()) batteries = Json::Value(Json::arrayValue);
  for (Json::Value& battery : batteries) {
    for (const char* member : rule->unanswered) battery.removeMember(member);
  }
  return laptop;
}

const TAnswer& BatteryAnswer(const TReport& report) {
  const auto answer = std::ranges::find(report.answers, Battery_Item, &TAnswer::category);
  if (answer == report.answers.end()) throw std::runtime_error("the report has no battery answer");
  return *answer;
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

  const TReport report = Report(laptop);
  ExpectSound(report, cleanOnTheRoad, [&](const TAnswer& answer) { return answer.calls.contains(call); });

  // The battery category met the fault itself: it holds what the probe's rules make of the short answer.
  if (const std::optional<Json::Value> expected = LaptopAsTheBatteryProbeTakesIt(call)) {
    EXPECT_EQ(BatteryAnswer(report).lines, BatteryAnswer(Report(*expected)).lines);
  }
}

std::string NameOfShortAnswer(const testing::TestParamInfo<TShortAnswer>& info) {
  const auto& [call, shortening] = info.param;
  return NameOf(call.first, call.second) + "_" + NameOf(shortening, L"") + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Laptop, ShortAnswer, testing::ValuesIn(ShortAnswers()), NameOfShortAnswer);

}  // namespace
