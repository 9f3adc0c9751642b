#include <gmock/gmock.h>

#include "Common/system/ModulePath.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "plugin/report/CategoryReports.h"
#include "tests/plugin/report/MachineReport.h"
#include "tests/support/Certificates.h"
#include "tests/support/LogReader.h"

namespace {

using testing::IsSupersetOf;

constexpr wchar_t kNvidiaPnp[] = L"PCI\\VEN_10DE&DEV_2520&SUBSYS_3A5817AA&REV_A1\\4&2C3B9D1&0&0008";
constexpr wchar_t kRadeonPnp[] = L"PCI\\VEN_1002&DEV_73DF&SUBSYS_380217AA&REV_C1\\6&1A2B3C4D&0&00000008";
constexpr wchar_t kVegaPnp[] = L"PCI\\VEN_1002&DEV_1638&SUBSYS_380217AA&REV_C5\\3&2411E6FE&1&41";

std::unique_ptr<CHardwareInfoResponse> Fill(const std::vector<TDevice>& adapters) {
  auto response = std::make_unique<CHardwareInfoResponse>();
  FillDisplayItems(MakeCursor(adapters).get(), *response);
  return response;
}

// Without the vendors' sources and the helper program, WMI's figure is all there is. It is a 32-bit
// unsigned number that arrives signed: -1073741824 is 3 GB.
TEST(DisplayReport, TakesWmisFigureAsUnsigned32BitsAndSkipsVirtualAdapters) {
  const auto response = Fill({
      {{L"Name", L"Intel(R) UHD Graphics"},
       {L"AdapterCompatibility", L"Intel Corporation"},
       {L"PNPDeviceID", L"PCI\\VEN_8086&DEV_9BC4&SUBSYS_22C017AA&REV_05\\3&11583659&0&10"},
       {L"AdapterRAM", L"-1073741824"},
       {L"DriverVersion", L"27.20.100.8681"},
       {L"DriverDate", L"20200923000000.000000-000"}},
      {{L"Name", L"Microsoft ViRtUaL Display Adapter"}, {L"AdapterRAM", L"1073741824"}},
      {{L"AdapterRAM", L"-1048576"}, {L"DriverDate", L"201906"}},
      {{L"Name", L"Basic"}, {L"PNPDeviceID", L"ROOT\\BASICDISPLAY"}, {L"AdapterRAM", L"1048575"}},
  });
  ASSERT_EQ(response->displays.size(), 3u);
  EXPECT_EQ(PairsOf(*response->displays[0]), (TPairs{{L"显卡", L"Intel(R) UHD Graphics"},
                                                     {L"品牌", L"Intel Corporation"},
                                                     {L"名称", L"Intel(R) UHD Graphics"},
                                                     {L"显存大小", L"3072 MB"},
                                                     {L"显存字节大小", L"3221225472"},
                                                     {L"驱动版本", L"27.20.100.8681"},
                                                     {L"驱动日期", L"2020-09-23"},
                                                     {L"硬件ID", L"VEN_8086&DEV_9BC4"}}));
  // Just under 4 GB, without a name, with a short driver date.
  EXPECT_EQ(PairsOf(*response->displays[1]), (TPairs{{L"显卡", L"显卡"},
                                                     {L"品牌", L""},
                                                     {L"名称", L"显卡"},
                                                     {L"显存大小", L"4095 MB"},
                                                     {L"显存字节大小", L"4293918720"},
                                                     {L"驱动版本", L""},
                                                     {L"驱动日期", L"2019-06-"},
                                                     {L"硬件ID", L""}}));
  // Any figure above 0 counts, rounded to whole megabytes.
  EXPECT_EQ(PairOf((*response->displays[2])[TDisplayItem::kMemorySize]), (TPair{L"显存大小", L"1 MB"}));
  EXPECT_EQ(PairOf((*response->displays[2])[TDisplayItem::kMemoryBytes]), (TPair{L"显存字节大小", L"1048575"}));
  EXPECT_EQ(response->summary.display, L"Intel(R) UHD Graphics (3072 MB) + 显卡 (4095 MB) + Basic (1 MB)");
}

TEST(DisplayReport, AnAdapterWithoutAMemoryFigureKeepsItsPairsEmpty) {
  const auto response = Fill({{{L"Name", L"Display"}, {L"DriverVersion", L"1.0"}}});
  ASSERT_EQ(response->displays.size(), 1u);
  const TDisplayItem& item = *response->displays[0];
  EXPECT_EQ(PairOf(item[TDisplayItem::kMemorySize]), (TPair{L"", L""}));
  EXPECT_EQ(PairOf(item[TDisplayItem::kMemoryBytes]), (TPair{L"显存字节大小", L""}));
  EXPECT_EQ(PairOf(item[TDisplayItem::kDriverDate]), (TPair{L"驱动日期", L""}));
  EXPECT_EQ(response->summary.display, L"Display ");
}

// NVIDIA asks the thermal plug-in, AMD the AMD library; either falls back to the helper program's value
// and then to WMI.
TEST(DisplayReport, AsksEachVendorsSourceFirstThenTheHelperThenWmi) {
  SignFile(InstallStandIn(L"HeatLedger.dll"));
  PutFile(GetExeFolder() + L"HeatLedger.json", R"({"gpumemsize": "4096"})");
  Json::Value adl;
  adl["adapters"][0]["index"] = 2;
  adl["adapters"][0]["pnp"] = WideToUtf8(kRadeonPnp);
  adl["adapters"][0]["memory"] = Json::Int64(12884901888);
  InstallStandIn(L"atiadlxx.dll");
  PutFile(GetExeFolder() + L"atiadlxx.json", WriteJson(adl));
  InstallStandIn(L"TdwHelper.exe");
  PutFile(GetExeFolder() + L"TdwHelper.json", R"({"gpu": {"VEN_1002&DEV_1638": 8589934592}})");

  const auto response = Fill({
      {{L"Name", L"NVIDIA GeForce RTX 3060 Laptop GPU"}, {L"PNPDeviceID", kNvidiaPnp}, {L"AdapterRAM", L"1"}},
      {{L"Name", L"AMD Radeon RX 6700 XT"}, {L"PNPDeviceID", kRadeonPnp}, {L"AdapterRAM", L"1"}},
      {{L"Name", L"AMD Radeon(TM) Graphics"}, {L"PNPDeviceID", kVegaPnp}, {L"AdapterRAM", L"1"}},
  });
  ASSERT_EQ(response->displays.size(), 3u);
  const auto memory = [&](size_t index) {
    const TDisplayItem& item = *response->displays[index];
    return std::pair(item[TDisplayItem::kMemorySize].value, item[TDisplayItem::kMemoryBytes].value);
  };
  EXPECT_EQ(memory(0), std::pair(CStringW(L"4096 MB"), CStringW(L"4294967296")));
  EXPECT_EQ(memory(1), std::pair(CStringW(L"12288 MB"), CStringW(L"12884901888")));
  EXPECT_EQ(memory(2), std::pair(CStringW(L"8192 MB"), CStringW(L"8589934592")));
  EXPECT_EQ(response->summary.display,
            L"NVIDIA GeForce RTX 3060 Laptop GPU (4096 MB) + AMD Radeon RX 6700 XT (12288 MB) + "
            L"AMD Radeon(TM) Graphics (8192 MB)");
  EXPECT_THAT(ReadLog(),
              IsSupersetOf<std::string>(
                  {"[INF] HandleAppRequest2",
                   "[INF] get amd adapter memsize,adapter name:amd radeon rx 6700 xt,pnpid:" + WideToUtf8(kRadeonPnp),
                   "[INF] get amd adapter memsize end,size 12288 MB", "[INF] get amd adapter memsize end,size ",
                   "[INF] startgetinfo from dx"}));
}

CStringW DisplaySummary(const wchar_t* machineName) {
  const CLoadedPlugin plugin;
  return Category(AskOn(plugin, ShippedMachineJson(machineName)), Display_Item).summary.display;
}

// The laptop's NVIDIA adapter has 2 GB that WMI shows as -2147483648; the thermal plug-in beside the
// DLL knows better.
TEST(DisplayReport, ReportsTheLaptopsTwoAdaptersThroughTheBuiltDll) {
  const CStringW plugins = GetExeFolder() + L"Plugins\\";
  SignFile(InstallStandIn(L"HeatLedger.dll", plugins));
  PutFile(plugins + L"HeatLedger.json", R"({"gpumemsize": "4096"})");
  EXPECT_EQ(DisplaySummary(L"laptop"), L"Intel(R) Iris(R) Xe Graphics (1024 MB) + NVIDIA GeForce MX550 (4096 MB)");
}

TEST(DisplayReport, ReportsTheDesktopsAdapterFromWmiWithoutTheThermalPlugin) {
  EXPECT_EQ(DisplaySummary(L"desktop"), L"NVIDIA GeForce GTX 1660 SUPER (4095 MB)");
}

}  // namespace
