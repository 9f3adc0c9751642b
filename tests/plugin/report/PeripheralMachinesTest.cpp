#include <gmock/gmock.h>

#include "Common/system/CriticalSection.h"
#include "tests/plugin/report/MachineReport.h"

namespace {

// The monitors, network adapters and sound devices of the shipped machines, through the built DLL. The
// image sizes are those of the first detailed timing of each monitor's EDID.

TPairs MonitorPairs(const wchar_t* name, const wchar_t* current, const wchar_t* largest, const wchar_t* size) {
  return {{L"显示器", name},      {L"品牌", L""},           {L"显示器", name},  {L"当前分辨率", current},
          {L"刷新频率", L"60Hz"}, {L"最大分辨率", largest}, {L"屏幕尺寸", size}};
}

// A connected adapter.
TPairs NetCardPairs(const wchar_t* name, const wchar_t* maker, const wchar_t* macAddress, const wchar_t* id) {
  return {{L"名称", name},          {L"品牌", maker}, {L"物理地址", macAddress},
          {L"是否连接", L"已连接"}, {L"硬件ID", id},  {L"", L""}};
}

TPairs SoundCardPairs(const wchar_t* name, const wchar_t* maker, const wchar_t* id) {
  return {{L"名称", name}, {L"品牌", maker}, {L"硬件ID", id}, {L"", L""}};
}

TEST(PeripheralMachines, DesktopHasTwoMonitorsOneWiredAdapterAndTwoSoundDevices) {
  const CLoadedPlugin plugin;
  const TResponses responses = AskOn(plugin, ShippedMachineJson(L"desktop"));
  ASSERT_EQ(responses.size(), 9u);
  const TReport report = ReportOf(responses);

  // 0x0F, 0x28, 0x21 and 0x55, 0x50, 0x21 at bytes 12 to 14 of the timings.
  EXPECT_EQ(report.at(Monitor_Item),
            (TCategory{L"\\\\.\\DISPLAY1 60Hz",
                       {MonitorPairs(L"\\\\.\\DISPLAY1", L"1920 * 1080 ", L"1920 * 1080 ", L"527 * 296 "),
                        MonitorPairs(L"\\\\.\\DISPLAY2", L"2560 * 1440 ", L"2560 * 1440 ", L"597 * 336 ")}}));
  EXPECT_EQ(report.at(NetCard_Item), (TCategory{L"Realtek PCIe GbE Family Controller",
                                                {NetCardPairs(L"Realtek PCIe GbE Family Controller", L"Realtek",
                                                              L"88:AE:DD:0A:1B:2C", L"VEN_10EC&DEV_8168")}}));
  EXPECT_EQ(report.at(SoundCard_Item),
            (TCategory{L"NVIDIA NVIDIA High Definition Audio",
                       {SoundCardPairs(L"Realtek High Definition Audio", L"Realtek", L"VEN_10EC&DEV_0897"),
                        SoundCardPairs(L"NVIDIA High Definition Audio", L"NVIDIA", L"VEN_10DE&DEV_0094")}}));
}

TEST(PeripheralMachines, LaptopHasItsPanelTheWiFiAdapterAndNotTheMonitorsAudio) {
  const CLoadedPlugin plugin;
  const TResponses responses = AskOn(plugin, ShippedMachineJson(L"laptop"));
  ASSERT_EQ(responses.size(), 9u);
  const TReport report = ReportOf(responses);

  // 0x35, 0xAE, 0x10 at bytes 12 to 14 of the timing.
  EXPECT_EQ(report.at(Monitor_Item),
            (TCategory{L"\\\\.\\DISPLAY1 60Hz",
                       {MonitorPairs(L"\\\\.\\DISPLAY1", L"1920 * 1080 ", L"1920 * 1080 ", L"309 * 174 ")}}));
  // The reader leaves out the Bluetooth and miniport adapters.
  EXPECT_EQ(report.at(NetCard_Item), (TCategory{L"Intel Corporation Intel(R) Wi-Fi 6 AX201 160MHz",
                                                {NetCardPairs(L"Intel(R) Wi-Fi 6 AX201 160MHz", L"Intel Corporation",
                                                              L"A4:C3:F0:12:34:56", L"VEN_8086&DEV_A0F0")}}));
  EXPECT_EQ(report.at(SoundCard_Item),
            (TCategory{L"Realtek Realtek(R) Audio",
                       {SoundCardPairs(L"Realtek(R) Audio", L"Realtek", L"VEN_10EC&DEV_0257")}}));
}

// The physical sizes of each monitor answer, as the receiver saw them on the request's thread.
CCriticalSection g_sizesLock;
std::vector<std::vector<CStringW>> g_monitorSizes;

void KeepMonitorSizes(CResponse* response) {
  const std::unique_ptr<CResponse> owned(response);
  const auto& hardware = static_cast<const CHardwareInfoResponse&>(*response);
  if (hardware.category != Monitor_Item) return;
  std::vector<CStringW> sizes;
  for (const auto& monitor : hardware.monitors) sizes.push_back((*monitor)[TMonitorItem::kPhysicalSize].value);
  const CScopedLock locked(g_sizesLock);
  g_monitorSizes.push_back(std::move(sizes));
}

TEST(PeripheralMachines, AsynchronousReportsThatOverlapEachGetTheirOwnMonitors) {
  const CLoadedPlugin plugin;
  const auto machine = AttachShippedMachine(plugin, L"desktop");
  constexpr int kReports = 3;
  const CTestEvent deleted[kReports];
  for (const CTestEvent& event : deleted) {
    EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo", 1, &event).release(), KeepMonitorSizes, 0),
              nullptr);
  }
  for (const CTestEvent& event : deleted) ASSERT_TRUE(event.Wait());

  const CScopedLock locked(g_sizesLock);
  EXPECT_EQ(g_monitorSizes, std::vector<std::vector<CStringW>>(kReports, {L"527 * 296 ", L"597 * 336 "}));
}

}  // namespace
