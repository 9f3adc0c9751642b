#include <algorithm>

#include <gmock/gmock.h>
#include <json/json.h>

#include "Common/text/Json.h"
#include "tests/plugin/report/MachineReport.h"

namespace {

// The disks, boards, processors and adapters of the shipped machines through the built DLL, and what a
// failing source takes away from their report. The disks' values come from their IDENTIFY and SMART
// sectors: the SSDs say 1 for their rotation rate, and every drive links at 6 Gb/s.

// The used space of a disk is the build machine's own, which other tests change: it is left out.
constexpr size_t kFirstUsePair = TDiskItem::kUsedRatio;

Json::Value Parsed(const std::string& json) {
  Json::Value value;
  EXPECT_TRUE(Json::Reader().parse(json, value, false));
  return value;
}

// The used pairs of a disk follow from its used bytes as the disk report computes them.
void ExpectUseOf(const TPairs& disk, double shownGigabytes) {
  const float used = static_cast<float>(_wtof(disk[TDiskItem::kUsedBytes].second));
  const float usedGigabytes = used * static_cast<float>(1.0 / (1 << 30));
  EXPECT_EQ(disk[TDiskItem::kUsedSize].second, FormatText(L"%0.2f GB", usedGigabytes));
  const float shown = static_cast<float>(shownGigabytes);
  EXPECT_EQ(disk[TDiskItem::kUsedRatio].second, FormatText(L"%0.2f", usedGigabytes / shown * 100.0f));
}

TPairs WithoutUse(TPairs disk) {
  disk.resize(kFirstUsePair);
  return disk;
}

TPairs DiskPairs(const wchar_t* model, const wchar_t* size, const wchar_t* bytes, const wchar_t* shown,
                 const wchar_t* rate, const wchar_t* time, const wchar_t* serial, const wchar_t* temperature) {
  return {{L"名称", model},
          {L"容量", size},
          {L"容量Byte", bytes},
          {L"系统显示容量", shown},
          {L"系统显示容量Byte", bytes},
          {L"缓存", L"0"},
          {L"转速", rate},
          {L"接口类型", L"SATA"},
          {L"传输速度", L"600 MB/s"},
          {L"已用时间", time},
          {L"序列号", serial},
          {L"温度", temperature}};
}

TPairs BoardPairs(const wchar_t* product, const wchar_t* serial, const wchar_t* temperature, const wchar_t* version,
                  const wchar_t* date) {
  return {{L"主板名称", CStringW(L"OSTREL ") + product},
          {L"品牌", L"OSTREL"},
          {L"型号", product},
          {L"序列号", serial},
          {L"主板温度", temperature},
          {L"品牌", L"OSTREL"},
          {L"版本", version},
          {L"发行日期", date}};
}

TPairs FirmwarePairs(const wchar_t* version, const wchar_t* date) {
  return {{L"", L""}, {L"品牌", L"OSTREL"}, {L"版本", version}, {L"发行日期", date},
          {L"", L""}, {L"", L""},           {L"", L""},         {L"", L""}};
}

TPairs DisplayPairs(const wchar_t* name, const wchar_t* maker, const wchar_t* megabytes, const wchar_t* bytes,
                    const wchar_t* driver, const wchar_t* date, const wchar_t* id) {
  return {{L"显卡", name},          {L"品牌", maker},      {L"名称", name},     {L"显存大小", megabytes},
          {L"显存字节大小", bytes}, {L"驱动版本", driver}, {L"驱动日期", date}, {L"硬件ID", id}};
}

// The processor's name, caches and cores are the build machine's; its clocks and width come from WMI.
void ExpectProcessor(const TCategory& processors, const wchar_t* clock, const wchar_t* externalClock) {
  ASSERT_EQ(processors.records.size(), 1u);
  const TPairs& cpu = processors.records[0];
  EXPECT_EQ(cpu[TCpuItem::kName].first, L"型号");
  EXPECT_EQ(cpu[TCpuItem::kName].second, processors.summary);
  EXPECT_EQ(cpu[TCpuItem::kClockSpeed], TPair(L"主频", clock));
  EXPECT_EQ(cpu[TCpuItem::kExternalClock], TPair(L"外频", externalClock));
  EXPECT_EQ(cpu[TCpuItem::kDataWidth], TPair(L"数据宽度", L"64 bit"));
}

TEST(ShippedMachines, LaptopHasItsSsdItsBoardAndTwoAdapters) {
  const CLoadedPlugin plugin;
  TReport report = ReportOf(AskOn(plugin, ShippedMachineJson(L"laptop")));

  TCategory& disks = report[Disk_Item];
  ASSERT_EQ(disks.records.size(), 1u);
  ExpectUseOf(disks.records[0], 512110190592.0 / (1 << 30));
  EXPECT_EQ(WithoutUse(disks.records[0]),
            DiskPairs(L"SAMSUNG MZNLN512HAJQ-000L2", L"512 GB", L"512110190592", L"476.94 GB", L"1 转/分钟",
                      L"共 1843 次，累计 5312 小时", L"S3TANX0K123456", L"36"));
  EXPECT_EQ(disks.summary, L"SAMSUNG MZNLN512HAJQ-000L2 (512 GB) ");

  // The thermal zone reads 3132 tenths of a kelvin.
  EXPECT_EQ(report[MainBoard_Item],
            (TCategory{L"OSTREL 21AHCTO1WW",
                       {BoardPairs(L"21AHCTO1WW", L"L1HF2AB00CK", L"40", L"N3AET72W (1.37 )", L"2023-04-12"),
                        FirmwarePairs(L"N3AET72W (1.37 )", L"2023-04-12")}}));
  ExpectProcessor(report[CPU_Item], L"4700  MHz", L"100 MHz");

  // Without the thermal plug-in, the NVIDIA adapter's 2 GB come from WMI's -2147483648 read unsigned.
  EXPECT_EQ(report[Display_Item],
            (TCategory{L"Intel(R) Iris(R) Xe Graphics (1024 MB) + NVIDIA GeForce MX550 (2048 MB)",
                       {DisplayPairs(L"Intel(R) Iris(R) Xe Graphics", L"Intel Corporation", L"1024 MB", L"1073741824",
                                     L"31.0.101.4255", L"2023-03-01", L"VEN_8086&DEV_46A6"),
                        DisplayPairs(L"NVIDIA GeForce MX550", L"NVIDIA", L"2048 MB", L"2147483648", L"31.0.15.3179",
                                     L"2023-04-14", L"VEN_10DE&DEV_1F9F")}}));
}

TEST(ShippedMachines, DesktopHasASystemSsdADataDiskAndOneAdapter) {
  const CLoadedPlugin plugin;
  TReport report = ReportOf(AskOn(plugin, ShippedMachineJson(L"desktop")));

  TCategory& disks = report[Disk_Item];
  ASSERT_EQ(disks.records.size(), 2u);
  ExpectUseOf(disks.records[0], 500107862016.0 / (1 << 30));
  EXPECT_EQ(WithoutUse(disks.records[0]),
            DiskPairs(L"CT500MX500SSD1", L"500 GB", L"500107862016", L"465.76 GB", L"1 转/分钟",
                      L"共 611 次，累计 9120 小时", L"2219E5F1A2B3", L"33"));
  // No volume of this machine's drive list lies on the data disk.
  TPairs dataDisk = DiskPairs(L"ST2000DM008-2FR102", L"2000 GB", L"2000398934016", L"1863.02 GB", L"7200 转/分钟",
                              L"共 1021 次，累计 12754 小时", L"ZFL4A1B2", L"38");
  dataDisk.insert(dataDisk.end(), {{L"使用率", L"0.00"}, {L"硬盘使用量", L"0.00 GB"}, {L"硬盘使用量Byte", L"0"}});
  EXPECT_EQ(disks.records[1], dataDisk);
  EXPECT_EQ(disks.summary, L"CT500MX500SSD1 (500 GB) ");

  // No thermal zone: the board's temperature pair keeps its label alone.
  EXPECT_EQ(report[MainBoard_Item], (TCategory{L"OSTREL 3140",
                                               {BoardPairs(L"3140", L"L1M3A9X00QZ", L"", L"M3JKT3AA", L"2022-11-08"),
                                                FirmwarePairs(L"M3JKT3AA", L"2022-11-08")}}));

  // WMI's -1048576 is 4 GB less 1 MB.
  EXPECT_EQ(report[Display_Item],
            (TCategory{L"NVIDIA GeForce GTX 1660 SUPER (4095 MB)",
                       {DisplayPairs(L"NVIDIA GeForce GTX 1660 SUPER", L"NVIDIA", L"4095 MB", L"4293918720",
                                     L"31.0.15.3623", L"2023-05-26", L"VEN_10DE&DEV_21C4")}}));
}

struct TFailingSource {
  const char* what;
  const char* failures;
  // The categories that the failure may change, and what they then hold.
  std::vector<int> changed;
  void (*check)(TReport& report);
};

const TFailingSource kFailingSources[] = {
    {"a failed query",
     R"([{"call": "IWbemServices::ExecQuery", "subject": "Win32_VideoController"}])",
     {Display_Item},
     [](TReport& report) { EXPECT_EQ(report[Display_Item], TCategory{}); }},
    {"no WMI at all",
     R"([{"call": "IWbemLocator::ConnectServer"}])",
     {Disk_Item, Memory_Item, CPU_Item, MainBoard_Item, Display_Item, SoundCard_Item, NetCard_Item},
     [](TReport& report) {
       for (const int category :
            {Disk_Item, Memory_Item, CPU_Item, MainBoard_Item, Display_Item, SoundCard_Item, NetCard_Item}) {
         EXPECT_EQ(report[category], TCategory{}) << category;
       }
     }},
    {"devices that refuse",
     R"([{"call": "DeviceIoControl", "subject": "0x7C088"}, {"call": "DeviceIoControl", "subject": "0x4D02C"},
         {"call": "EnumDisplayMonitors"}, {"call": "SetupDiGetClassDevsW"}])",
     {Disk_Item, Monitor_Item, Battery_Item},
     [](TReport& report) {
       // The drive keeps what WMI knows of it, and its temperature from WMI's copy of its SMART data.
       ASSERT_EQ(report[Disk_Item].records.size(), 1u);
       const TPairs disk = WithoutUse(report[Disk_Item].records[0]);
       EXPECT_EQ(disk[TDiskItem::kModel].second, L"SAMSUNG MZNLN512HAJQ-000L2");
       EXPECT_EQ(disk[TDiskItem::kShownSize].second, L"476.94 GB");
       EXPECT_EQ(disk[TDiskItem::kInterfaceType].second, L"IDE");
       EXPECT_EQ(disk[TDiskItem::kPowerOnTime].second, L"");
       EXPECT_EQ(disk[TDiskItem::kTemperature].second, L"36");
       EXPECT_EQ(report[Monitor_Item], TCategory{});
       TPairs internal(16);
       internal[TBatteryItem::kName] = {L"名称", L""};
       internal[TBatteryItem::kPowerState] = {L"", L"内部电池"};
       EXPECT_EQ(report[Battery_Item], (TCategory{L"内部电池", {internal}}));
     }},
};

// A property that is null or of another type than the reader expects reads as missing.
void SpoilProperties(Json::Value& machine) {
  Json::Value& classes = machine["wmi"]["root\\cimv2"];
  classes["Win32_Processor"][0]["MaxClockSpeed"] = "fast";
  classes["Win32_BaseBoard"][0]["Product"] = true;
  classes["Win32_SoundDevice"][0]["ProductName"] = Json::Value();
  classes["Win32_SoundDevice"][0]["Manufacturer"] = 7;
}

TEST(ShippedMachines, AFailingSourceChangesOnlyItsOwnCategories) {
  const CLoadedPlugin plugin;
  const std::string laptop = ShippedMachineJson(L"laptop");
  const auto usable = [](TReport report) {
    for (TPairs& disk : report[Disk_Item].records) disk = WithoutUse(disk);
    return report;
  };
  const TReport clean = usable(ReportOf(AskOn(plugin, laptop)));
  ASSERT_EQ(clean.size(), 9u);

  for (const TFailingSource& source : kFailingSources) {
    SCOPED_TRACE(source.what);
    Json::Value machine = Parsed(laptop);
    machine["failures"] = Parsed(source.failures);
    TReport report = usable(ReportOf(AskOn(plugin, WriteJson(machine))));
    ASSERT_EQ(report.size(), 9u);
    for (const auto& [category, content] : clean) {
      if (std::ranges::find(source.changed, category) == source.changed.end()) {
        EXPECT_EQ(report[category], content) << category;
      }
    }
    source.check(report);
  }

  Json::Value machine = Parsed(laptop);
  SpoilProperties(machine);
  TReport report = usable(ReportOf(AskOn(plugin, WriteJson(machine))));
  ASSERT_EQ(report.size(), 9u);
  EXPECT_EQ(report[CPU_Item].records.at(0)[TCpuItem::kClockSpeed].second, L"  MHz");
  EXPECT_EQ(report[MainBoard_Item].summary, L"OSTREL ");
  // The unnamed device is kept; the monitor's audio beside it is not.
  EXPECT_EQ(report[SoundCard_Item].records.size(), 1u);
  for (const int category : {Disk_Item, Memory_Item, Battery_Item, Display_Item, Monitor_Item, NetCard_Item}) {
    EXPECT_EQ(report[category], clean.at(category)) << category;
  }
}

}  // namespace
