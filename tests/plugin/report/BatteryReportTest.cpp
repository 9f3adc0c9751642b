#include <gmock/gmock.h>

#include "plugin/report/BatteryHealth.h"
#include "plugin/report/CategoryReports.h"
#include "tests/plugin/report/MachineReport.h"

namespace {

constexpr wchar_t kWarrantyKey[] = L"SOFTWARE\\Ostrel\\tidewatch\\Warranty";

std::unique_ptr<CHardwareInfoResponse> Fill(CResourceIterator* batteries) {
  auto response = std::make_unique<CHardwareInfoResponse>();
  FillBatteryItems(batteries, *response);
  return response;
}

// The UTC date that many days ago, worked out by the system's own calendar.
CStringW DaysAgo(int days) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME time{};
  SystemTimeToFileTime(&now, &time);
  ULARGE_INTEGER ticks{{time.dwLowDateTime, time.dwHighDateTime}};
  ticks.QuadPart -= static_cast<ULONGLONG>(days) * 24 * 3600 * 10'000'000;
  time = {ticks.LowPart, ticks.HighPart};
  SYSTEMTIME then{};
  FileTimeToSystemTime(&time, &then);
  return FormatText(L"%04d-%02d-%02d", then.wYear, then.wMonth, then.wDay);
}

TEST(BatteryReport, ShowsTheDriversUnitsAsPeopleReadThem) {
  const auto cursor = MakeCursor(
      {{{L"Product", L"5B10W13975SMP - 锂聚合物电池"},
        {L"Manufacture", L"SMP"},
        {L"Chemistry", L"锂聚合物电池"},
        {L"SerialNumber", L"5B10W13975SMP"},
        {L"Voltage", L"12345"},
        {L"FullChargedCapacity", L"51300"},
        {L"Capacity", L"40014"},
        {L"DesignCapacity", L"57000"},
        {L"BatteryDepletion", L"10.00"},
        {L"Percentage", L"78"},
        {L"BatteryLifeTime", L"7260"},
        {L"CycleCount", L"321"},
        {L"ManufactureDate", L"2022-03-14"},
        {L"PowerState", L"放电"},
        {L"Temperature", L"1"}},
       {{L"Product", L"second"}, {L"BatteryLifeTime", L"30"}, {L"CycleCount", L"0"}, {L"Temperature", L"0"}}});
  const auto response = Fill(cursor.get());
  ASSERT_EQ(response->batteries.size(), 2u);
  EXPECT_EQ(PairsOf(*response->batteries[0]), (TPairs{{L"名称", L"5B10W13975SMP - 锂聚合物电池"},
                                                      {L"品牌", L"SMP"},
                                                      {L"类型", L"锂聚合物电池"},
                                                      {L"完全充电容量", L"51.30 Wh"},
                                                      {L"当前容量", L"40.01 Wh"},
                                                      {L"出厂设计容量", L"57.00 Wh"},
                                                      {L"电池损耗", L"10.00 %"},
                                                      {L"剩余百分比", L"78 %"},
                                                      {L"电池剩余时间", L"剩余 2 小时 1 分钟"},
                                                      {L"充电次数", L"321"},
                                                      {L"电源状态", L"放电"},
                                                      {L"温度", L""},
                                                      {L"电压", L"12.3 V"},
                                                      {L"电池序列号", L"5B10W13975SMP"},
                                                      {L"生产日期", L"2022-03-14"},
                                                      {L"电池状态", L"good"}}));
  EXPECT_EQ(PairsOf(*response->batteries[1]), (TPairs{{L"名称", L"second"},
                                                      {L"品牌", L""},
                                                      {L"类型", L""},
                                                      {L"完全充电容量", L""},
                                                      {L"当前容量", L""},
                                                      {L"出厂设计容量", L""},
                                                      {L"电池损耗", L""},
                                                      {L"剩余百分比", L""},
                                                      {L"电池剩余时间", L""},
                                                      {L"充电次数", L""},
                                                      {L"电源状态", L""},
                                                      {L"温度", L"0"},
                                                      {L"电压", L"0.0 V"},
                                                      {L"电池序列号", L""},
                                                      {L"生产日期", L""},
                                                      {L"电池状态", L"good"}}));
  EXPECT_EQ(response->summary.battery, L"5B10W13975SMP - 锂聚合物电池");
}

TEST(BatteryReport, BatteriesThatCannotBeReadShowOneInternalBatteryAndNoneShowNothing) {
  const auto unreadable = Fill(nullptr);
  ASSERT_EQ(unreadable->batteries.size(), 1u);
  TPairs expected(16);
  expected[TBatteryItem::kName] = {L"名称", L""};
  expected[TBatteryItem::kPowerState] = {L"", L"内部电池"};
  EXPECT_EQ(PairsOf(*unreadable->batteries[0]), expected);
  EXPECT_EQ(unreadable->summary.battery, L"内部电池");

  const auto none = MakeCursor({});
  const auto empty = Fill(none.get());
  EXPECT_TRUE(empty->batteries.empty());
  EXPECT_EQ(empty->summary.battery, L"");
}

// Worn out means half the capacity lost on a machine made at least 450 days ago. The production date
// comes from the warranty cache; one that is not a year, month and day counts as none.
TEST(BatteryReport, JudgesWearAgainstTheMachinesAge) {
  const struct {
    const wchar_t* depletion;
    CStringW productDate;
    const wchar_t* health;
  } cases[] = {
      {L"55.5", DaysAgo(500), L"bad"},   {L"55.5", DaysAgo(450), L"bad"},   {L"55.5", DaysAgo(449), L"good"},
      {L"50.00", DaysAgo(900), L"bad"},  {L"49.99", DaysAgo(900), L"good"}, {L"", DaysAgo(900), L"good"},
      {L"55.5", L"unknown", L"good"},    {L"55.5", L"2019-13-01", L"good"}, {L"55.5", L"20190520", L"good"},
      {L"55.5", L"19-05-2020", L"good"},
  };
  for (const auto& check : cases) {
    PutRegistryText(HKEY_LOCAL_MACHINE, kWarrantyKey, L"ProductDate", check.productDate);
    const auto cursor = MakeCursor({{{L"BatteryDepletion", check.depletion}}});
    const auto response = Fill(cursor.get());
    EXPECT_EQ((*response->batteries[0])[TBatteryItem::kHealth].value, check.health)
        << std::wstring(check.depletion) << L" " << std::wstring(check.productDate.View());
  }
}

TEST(BatteryReport, ReadsAProductionDateOnlyAsAYearMonthAndDay) {
  EXPECT_EQ(ProductionDay(L"1900-01-01"), 1);
  EXPECT_EQ(ProductionDay(L"1900-03-01"), 60);  // 31 days of January and 28 of February before it
  for (const wchar_t* date : {L"", L"2019-5-20", L"2019-00-10", L"2019-05-32", L"abcd-ef-gh", L"2019-05-20 08"}) {
    EXPECT_EQ(ProductionDay(date), std::nullopt) << date;
  }
}

// The records of the battery category of the built DLL's report on a shipped machine, one after the
// other, and its summary.
TPairs BatteryRecords(const wchar_t* machineName, CStringW& summary) {
  const CLoadedPlugin plugin;
  const TCategory battery = CategoryOf(Category(AskOn(plugin, ShippedMachineJson(machineName)), Battery_Item));
  summary = battery.summary;
  TPairs pairs;
  for (const TPairs& record : battery.records) pairs.insert(pairs.end(), record.begin(), record.end());
  return pairs;
}

TEST(BatteryReport, ReportsTheLaptopsBatteryAndNoneForTheDesktopThroughTheBuiltDll) {
  CStringW summary;
  EXPECT_EQ(BatteryRecords(L"laptop", summary), (TPairs{{L"名称", L"5B10W13975SMP - 锂聚合物电池"},
                                                        {L"品牌", L"SMP"},
                                                        {L"类型", L"锂聚合物电池"},
                                                        {L"完全充电容量", L"51.30 Wh"},
                                                        {L"当前容量", L"40.01 Wh"},
                                                        {L"出厂设计容量", L"57.00 Wh"},
                                                        {L"电池损耗", L"10.00 %"},
                                                        {L"剩余百分比", L"78 %"},
                                                        {L"电池剩余时间", L"剩余 2 小时 1 分钟"},
                                                        {L"充电次数", L""},
                                                        {L"电源状态", L"放电"},
                                                        {L"温度", L""},
                                                        {L"电压", L"12.3 V"},
                                                        {L"电池序列号", L"5B10W13975SMP"},
                                                        {L"生产日期", L""},
                                                        {L"电池状态", L"good"}}));
  EXPECT_EQ(summary, L"5B10W13975SMP - 锂聚合物电池");

  EXPECT_EQ(BatteryRecords(L"desktop", summary), TPairs{});
  EXPECT_EQ(summary, L"");
}

}  // namespace
