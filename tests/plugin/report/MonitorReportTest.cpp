#include <gmock/gmock.h>

#include "Common/hardware/DisplayMonitorHelper.h"
#include "plugin/report/CategoryReports.h"
#include "tests/plugin/report/Devices.h"

namespace {

TEST(MonitorReport, GivesEachMonitorItsSevenPairsAndTheFirstOneTheSummary) {
  const std::vector<TMonitorInfo> monitors = {
      {"\\\\.\\DISPLAY1", true, 32, 527, 296, 1920, 1080, 1920, 1200, 60, 23.8},
      {"\\\\.\\DISPLAY2", false, 24, 0, 0, 2560, 1440, 3840, 2160, 144, 0},
  };
  CHardwareInfoResponse response;
  FillMonitorItems(monitors, response);

  ASSERT_EQ(response.monitors.size(), 2u);
  EXPECT_EQ(PairsOf(*response.monitors[0]), (TPairs{{L"显示器", L"\\\\.\\DISPLAY1"},
                                                    {L"品牌", L""},
                                                    {L"显示器", L"\\\\.\\DISPLAY1"},
                                                    {L"当前分辨率", L"1920 * 1080 "},
                                                    {L"刷新频率", L"60Hz"},
                                                    {L"最大分辨率", L"1920 * 1200 "},
                                                    {L"屏幕尺寸", L"527 * 296 "}}));
  EXPECT_EQ((*response.monitors[1])[TMonitorItem::kRefreshRate].value, L"144Hz");
  EXPECT_EQ((*response.monitors[1])[TMonitorItem::kPhysicalSize].value, L"0 * 0 ");
  EXPECT_EQ(response.summary.monitor, L"\\\\.\\DISPLAY1 60Hz");
}

TEST(MonitorReport, AddsNothingWithoutAMonitor) {
  CHardwareInfoResponse response;
  FillMonitorItems({}, response);
  EXPECT_TRUE(response.monitors.empty());
  EXPECT_EQ(response.summary.monitor, L"");
}

}  // namespace
