#include "plugin/report/BatteryHealth.h"

#include <windows.h>

#include <cwctype>

#include "Common/suite/ShimModule.h"
#include "Common/text/StringUtils.h"
#include "biz/Warranty.h"

namespace {

constexpr int kDateLength = 10;  // yyyy-mm-dd

bool AreDigits(const CStringW& date, int first, int count) {
  for (int index = first; index < first + count; ++index) {
    if (!std::iswdigit(date[index])) return false;
  }
  return true;
}

int Today() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return DaysFrom1900(now.wYear, now.wMonth) + now.wDay;
}

}  // namespace

std::optional<int> ProductionDay(const CStringW& date) {
  if (date.GetLength() != kDateLength || !AreDigits(date, 0, 4) || !AreDigits(date, 5, 2) || !AreDigits(date, 8, 2) ||
      std::iswdigit(date[4]) || std::iswdigit(date[7])) {
    return std::nullopt;
  }
  const int year = _wtoi(date.Left(4));
  const int month = _wtoi(date.Mid(5, 2));
  const int day = _wtoi(date.Mid(8, 2));
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return DaysFrom1900(year, month) + day;
}

const wchar_t* JudgeBatteryHealth(double depletion) {
  if (depletion < kWornOutDepletion) return L"good";
  CStringW date;
  if (!GetProductDate(date, false, GetShimLocalToken(), false)) return L"good";
  const std::optional<int> made = ProductionDay(date);
  return made && Today() >= *made + kWornOutAgeDays ? L"bad" : L"good";
}
