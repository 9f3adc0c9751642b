#include <memory>

#include "Common/system/Logger.h"
#include "plugin/report/BatteryHealth.h"
#include "plugin/report/CategoryReports.h"
#include "plugin/report/PropertyNumbers.h"

namespace {

// What a machine whose batteries cannot be read is shown.
constexpr wchar_t kInternalBattery[] = L"内部电池";
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Milliwatt-hours as watt-hours; an absent value stays empty.
CStringW WattHours(const CStringW& milliwattHours) {
  if (milliwattHours.IsEmpty()) return {};
  return FormatText(L"%.2f Wh", LeadingNumber(milliwattHours) / 1000);
}

CStringW Volts(const CStringW& millivolts) {
  // In single precision, as receivers have always been shown it.
  const float volts = static_cast<float>(LeadingInteger(millivolts) * 10) / 10000;
  return FormatText(L"%0.1f V", static_cast<double>(volts));
}

CStringW RemainingTime(const CStringW& seconds) {
  const int total = LeadingInteger(seconds);
  const int hours = total / kSecondsPerHour;
  const int minutes = total % kSecondsPerHour / kSecondsPerMinute;
  if (hours <= 0 && minutes <= 0) return {};
  return FormatText(L"剩余 %d 小时 %d 分钟", hours, minutes);
}

void SetWearAndHealth(const CResourceIterator& battery, TBatteryItem& item) {
  const CStringW depletion = battery.GetValue(L"BatteryDepletion");
  LOG_INFO(L"szBatteryDepletion:%s", depletion);
  CStringW wear;
  const wchar_t* health = L"good";
  if (!depletion.IsEmpty()) {
    const double percent = LeadingNumber(depletion);
    wear = FormatText(L"%0.2f", percent) + L" %";
    health = JudgeBatteryHealth(percent);
  }
  item[TBatteryItem::kWear] = {L"电池损耗", wear};
  item[TBatteryItem::kHealth] = {L"电池状态", health};
}

std::unique_ptr<TBatteryItem> MakeBatteryItem(const CResourceIterator& battery) {
  auto item = std::make_unique<TBatteryItem>();
  TBatteryItem& pairs = *item;
  pairs[TBatteryItem::kName] = {L"名称", battery.GetValue(L"Product")};
  pairs[TBatteryItem::kMaker] = {L"品牌", battery.GetValue(L"Manufacture")};
  pairs[TBatteryItem::kChemistry] = {L"类型", battery.GetValue(L"Chemistry")};
  pairs[TBatteryItem::kSerialNumber] = {L"电池序列号", battery.GetValue(L"SerialNumber")};
  pairs[TBatteryItem::kVoltage] = {L"电压", Volts(battery.GetValue(L"Voltage"))};
  pairs[TBatteryItem::kFullChargeCapacity] = {L"完全充电容量", WattHours(battery.GetValue(L"FullChargedCapacity"))};
  pairs[TBatteryItem::kRemainingCapacity] = {L"当前容量", WattHours(battery.GetValue(L"Capacity"))};
  pairs[TBatteryItem::kDesignCapacity] = {L"出厂设计容量", WattHours(battery.GetValue(L"DesignCapacity"))};
  SetWearAndHealth(battery, pairs);

  const CStringW percentage = battery.GetValue(L"Percentage");
  pairs[TBatteryItem::kCharge] = {L"剩余百分比", percentage.IsEmpty() ? percentage : percentage + L" %"};
  pairs[TBatteryItem::kRemainingTime] = {L"电池剩余时间", RemainingTime(battery.GetValue(L"BatteryLifeTime"))};
  const CStringW cycleCount = battery.GetValue(L"CycleCount");
  pairs[TBatteryItem::kCycleCount] = {L"充电次数", LeadingInteger(cycleCount) > 0 ? cycleCount : CStringW()};
  pairs[TBatteryItem::kManufactureDate] = {L"生产日期", battery.GetValue(L"ManufactureDate")};
  pairs[TBatteryItem::kPowerState] = {L"电源状态", battery.GetValue(L"PowerState")};
  // The probe stores the battery's technology here, 1 for every rechargeable one: that is no temperature.
  const CStringW temperature = battery.GetValue(L"Temperature");
  pairs[TBatteryItem::kTemperature] = {L"温度", temperature == L"1" ? CStringW() : temperature};
  return item;
}

}  // namespace

void FillBatteryItems(CResourceIterator* batteries, CHardwareInfoResponse& response) {
  if (!batteries) {
    auto item = std::make_unique<TBatteryItem>();
    (*item)[TBatteryItem::kName] = {L"名称", L""};
    (*item)[TBatteryItem::kPowerState].value = kInternalBattery;
    response.batteries.push_back(std::move(item));
    response.summary.battery = kInternalBattery;
    return;
  }
  while (batteries->MoveNext()) {
    auto item = MakeBatteryItem(*batteries);
    if (response.summary.battery.IsEmpty()) response.summary.battery = (*item)[TBatteryItem::kName].value;
    response.batteries.push_back(std::move(item));
  }
}

void ReportBatteries(CSystemResourceRetrieval& session, CHardwareInfoResponse& response) {
  FillBatteryItems(session.RetrieveBattery(), response);
}
