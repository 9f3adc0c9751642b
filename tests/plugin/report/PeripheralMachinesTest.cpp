#include <gmock/gmock.h>

#include "Common/system/CriticalSection.h"
#include "PluginApi/HardwareInfoResponse.h"
#include "tests/plugin/report/Devices.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/SimulatedMachine.h"

namespace {

// The monitors, network adapters and sound devices of the shipped machines, through the built DLL. The
// image sizes are those of the first detailed timing of each monitor's EDID.

TResponses ReportOn(const CLoadedPlugin& plugin, const wchar_t* machineName) {
  const auto machine = CSimulatedMachine::FromFile(SourcePath(FormatText(L"tests/machines/%s.json", machineName)));
  machine->Attach(plugin.Module());
  return plugin.Ask(L"Get-HardwareInfo");
}

TPairs MonitorPairs(const wchar_t* name, const wchar_t* current, const wchar_t* largest, const wchar_t* size) {
  return {{L"显示器", name},      {L"品牌", L""},           {L"显示器", name},  {L"当前分辨率", current},
          {L"刷新频率", L"60Hz"}, {L"最大分辨率", largest}, {L"屏幕尺寸", size}};
}

TEST(PeripheralMachines, DesktopHasTwoMonitorsOneWiredAdapterAndTwoSoundDevices) {
  const CLoadedPlugin plugin;
  const TResponses responses = ReportOn(plugin, L"desktop");
  ASSERT_EQ(responses.size(), 9u);

  const CHardwareInfoResponse& monitors = Category(responses, Monitor_Item);
  ASSERT_EQ(monitors.monitors.size(), 2u);
  // 0x0F, 0x28, 0x21 and 0x55, 0x50, 0x21 at bytes 12 to 14 of the timings.
  EXPECT_EQ(PairsOf(*monitors.monitors[0]),
            MonitorPairs(L"\\\\.\\DISPLAY1", L"1920 * 1080 ", L"1920 * 1080 ", L"527 * 296 "));
  EXPECT_EQ(PairsOf(*monitors.monitors[1]),
            MonitorPairs(L"\\\\.\\DISPLAY2", L"2560 * 1440 ", L"2560 * 1440 ", L"597 * 336 "));
  EXPECT_EQ(monitors.summary.monitor, L"\\\\.\\DISPLAY1 60Hz");

  const CHardwareInfoResponse& network = Category(responses, NetCard_Item);
  ASSERT_EQ(network.netCards.size(), 1u);
  EXPECT_EQ(PairsOf(*network.netCards[0]), (TPairs{{L"名称", L"Realtek PCIe GbE Family Controller"},
                                                   {L"品牌", L"Realtek"},
                                                   {L"物理地址", L"88:AE:DD:0A:1B:2C"},
                                                   {L"是否连接", L"已连接"},
                                                   {L"硬件ID", L"VEN_10EC&DEV_8168"},
                                                   {L"", L""}}));
  EXPECT_EQ(network.summary.netCard, L"Realtek PCIe GbE Family Controller");

  const CHardwareInfoResponse& sound = Category(responses, SoundCard_Item);
  ASSERT_EQ(sound.soundCards.size(), 2u);
  EXPECT_EQ(PairsOf(*sound.soundCards[0]), (TPairs{{L"名称", L"Realtek High Definition Audio"},
                                                   {L"品牌", L"Realtek"},
                                                   {L"硬件ID", L"VEN_10EC&DEV_0897"},
                                                   {L"", L""}}));
  EXPECT_EQ(PairsOf(*sound.soundCards[1]), (TPairs{{L"名称", L"NVIDIA High Definition Audio"},
                                                   {L"品牌", L"NVIDIA"},
                                                   {L"硬件ID", L"VEN_10DE&DEV_0094"},
                                                   {L"", L""}}));
  EXPECT_EQ(sound.summary.soundCard, L"NVIDIA NVIDIA High Definition Audio");
}

TEST(PeripheralMachines, LaptopHasItsPanelTheWiFiAdapterAndNotTheMonitorsAudio) {
  const CLoadedPlugin plugin;
  const TResponses responses = ReportOn(plugin, L"laptop");
  ASSERT_EQ(responses.size(), 9u);

  const CHardwareInfoResponse& monitors = Category(responses, Monitor_Item);
  ASSERT_EQ(monitors.monitors.size(), 1u);
  // 0x35, 0xAE, 0x10 at bytes 12 to 14 of the timing.
  EXPECT_EQ(PairsOf(*monitors.monitors[0]),
            MonitorPairs(L"\\\\.\\DISPLAY1", L"1920 * 1080 ", L"1920 * 1080 ", L"309 * 174 "));
  EXPECT_EQ(monitors.summary.monitor, L"\\\\.\\DISPLAY1 60Hz");

  // The reader leaves out the Bluetooth and miniport adapters.
  const CHardwareInfoResponse& network = Category(responses, NetCard_Item);
  ASSERT_EQ(network.netCards.size(), 1u);
  EXPECT_EQ(PairsOf(*network.netCards[0]), (TPairs{{L"名称", L"Intel(R) Wi-Fi 6 AX201 160MHz"},
                                                   {L"品牌", L"Intel Corporation"},
                                                   {L"物理地址", L"A4:C3:F0:12:34:56"},
                                                   {L"是否连接", L"已连接"},
                                                   {L"硬件ID", L"VEN_8086&DEV_A0F0"},
                                                   {L"", L""}}));
  EXPECT_EQ(network.summary.netCard, L"Intel Corporation Intel(R) Wi-Fi 6 AX201 160MHz");

  const CHardwareInfoResponse& sound = Category(responses, SoundCard_Item);
  ASSERT_EQ(sound.soundCards.size(), 1u);
  EXPECT_EQ(
      PairsOf(*sound.soundCards[0]),
      (TPairs{{L"名称", L"Realtek(R) Audio"}, {L"品牌", L"Realtek"}, {L"硬件ID", L"VEN_10EC&DEV_0257"}, {L"", L""}}));
  EXPECT_EQ(sound.summary.soundCard, L"Realtek Realtek(R) Audio");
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
  const auto machine = CSimulatedMachine::FromFile(SourcePath(L"tests/machines/desktop.json"));
  machine->Attach(plugin.Module());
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
