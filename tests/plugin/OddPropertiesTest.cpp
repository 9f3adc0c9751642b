// The properties of one WMI class of the laptop are null, or of another type than the reader expects,
// while the laptop is reported.

#include <algorithm>
#include <tuple>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "tests/plugin/FaultyReport.h"

namespace {

bool ContainsNoCase(const CStringW& text, const CStringW& part) {
  return CStringW(text).MakeLower().Find(CStringW(part).MakeLower()) >= 0;
}

// How a property may arrive unlike the laptop's: null, or of another type than the reader expects.
enum class EOddity { kNull, kOtherType };

Json::Value OtherType(const Json::Value& value) {
  if (value.isString() || value.isObject()) return 7;  // A text, or a safe array of bytes.
  if (value.isNull()) return Json::nullValue;
  return "unexpected";  // A number, a truth value or an array.
}

// The classes that the laptop describes, and what else must fail for the report to read one.
struct TWmiClass {
  std::string space;
  std::string name;
};

std::vector<TWmiClass> LaptopClasses() {
  std::vector<TWmiClass> classes;
  const Json::Value laptop = Laptop();
  for (const std::string& space : laptop["wmi"].getMemberNames()) {
    for (const std::string& name : laptop["wmi"][space].getMemberNames()) classes.push_back({space, name});
  }
  return classes;
}

// A class that a report reads only when another road fails.
const std::pair<std::string_view, TCall> kFallbacks[] = {
    {"MSStorageDriver_ATAPISmartData", {"DeviceIoControl", L"0x7C088"}},
};

class OddProperties : public testing::TestWithParam<std::tuple<TWmiClass, EOddity>> {};

TEST_P(OddProperties, LeaveNineAnswersAndTheOtherCategories) {
  // Named rather than bound, so that the lambdas below may use them.
  const TWmiClass& wmiClass = std::get<0>(GetParam());
  const EOddity oddity = std::get<1>(GetParam());
  Json::Value laptop = RunningLaptop();
  for (Json::Value& instance : laptop["wmi"][wmiClass.space][wmiClass.name]) {
    for (const std::string& property : instance.getMemberNames()) {
      instance[property] = oddity == EOddity::kNull ? Json::Value() : OtherType(instance[property]);
    }
  }
  for (const auto& [name, call] : kFallbacks) {
    if (name != wmiClass.name) continue;
    Json::Value failure;
    failure["call"] = call.first;
    failure["subject"] = WideToUtf8(call.second);
    failure["whole"] = true;
    laptop["failures"].append(failure);
  }

  const CStringW className = Utf8ToWide(wmiClass.name);
  const TReport& clean = CleanRunningReport();
  ExpectSound(Report(laptop), clean, [&](const TAnswer& answer) {
    return std::ranges::any_of(answer.calls,
                               [&](const TCall& call) { return ContainsNoCase(call.second, className); }) ||
           std::ranges::any_of(kFallbacks, [&](const auto& fallback) {
             return fallback.first == wmiClass.name && answer.calls.contains(fallback.second);
           });
  });
}

std::string NameOfOddity(const testing::TestParamInfo<std::tuple<TWmiClass, EOddity>>& info) {
  const auto& [wmiClass, oddity] = info.param;
  return wmiClass.name + (oddity == EOddity::kNull ? "_Null" : "_OtherType");
}

INSTANTIATE_TEST_SUITE_P(Laptop, OddProperties,
                         testing::Combine(testing::ValuesIn(LaptopClasses()),
                                          testing::Values(EOddity::kNull, EOddity::kOtherType)),
                         NameOfOddity);

}  // namespace
