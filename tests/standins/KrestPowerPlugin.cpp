// Stands in for the suite's power plug-in. KrestPowerPlugin.json beside it lists what it knows of each
// battery, by number from 1: {"batteries": [{"cycleCount": 321, "date": "2022-03-14"}]}. A battery that
// is not listed is not answered.

#include <cwchar>

#include "StandInConfig.h"

extern "C" bool QueryBatteryInfo(int number, int* cycleCount, wchar_t* date, int length) {
  const auto batteries = ReadStandInConfig()["batteries"].Elements();
  if (number < 1 || static_cast<size_t>(number) > batteries.size() || !cycleCount || !date || length <= 0) return false;
  const CJsonView& battery = batteries[number - 1];
  *cycleCount = battery["cycleCount"].Int().value_or(0);
  const CStringW text = battery["date"].WideText().value_or(L"");
  std::wcsncpy(date, text, static_cast<size_t>(length) - 1);
  date[length - 1] = L'\0';
  return true;
}
