#include "Common/hardware/DisplayMonitorHelper.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "plugin/report/CategoryReports.h"

namespace {

// The receivers split these texts at the asterisk.
CStringW SizeText(int width, int height) { return FormatText(L"%d * %d ", width, height); }

void LogMonitor(const CStringW& name, const TMonitorInfo& monitor) {
  LOG_TRACE(
      L"\r\n设备名称:%s，是否是主显示器:%s，色彩位：%d,刷新率：%d,屏幕英寸:%0.1f,当前分辨率：%d * %d,最大分辨率：%d * "
      L"%d,物理尺寸：%d * %d \r\n",
      name, monitor.primary ? L"是" : L"否", monitor.colorBits, monitor.refreshRate, monitor.diagonal,
      monitor.currentWidth, monitor.currentHeight, monitor.largestWidth, monitor.largestHeight, monitor.physicalWidth,
      monitor.physicalHeight);
}

}  // namespace

void FillMonitorItems(const std::vector<TMonitorInfo>& monitors, CHardwareInfoResponse& response) {
  for (const TMonitorInfo& monitor : monitors) {
    const CStringW name = Utf8ToWide(monitor.deviceName);
    LogMonitor(name, monitor);

    auto item = std::make_unique<TMonitorItem>();
    TMonitorItem& record = *item;
    record[TMonitorItem::kTitle] = {L"显示器", name};
    record[TMonitorItem::kMaker] = {L"品牌", L""};  // Which the EDID's maker code does not fill.
    record[TMonitorItem::kName] = {L"显示器", name};
    record[TMonitorItem::kResolution] = {L"当前分辨率", SizeText(monitor.currentWidth, monitor.currentHeight)};
    record[TMonitorItem::kRefreshRate] = {L"刷新频率", FormatText(L"%dHz", monitor.refreshRate)};
    record[TMonitorItem::kLargestResolution] = {L"最大分辨率", SizeText(monitor.largestWidth, monitor.largestHeight)};
    record[TMonitorItem::kPhysicalSize] = {L"屏幕尺寸", SizeText(monitor.physicalWidth, monitor.physicalHeight)};
    if (response.summary.monitor.IsEmpty()) {
      response.summary.monitor = record[TMonitorItem::kName].value + L" " + record[TMonitorItem::kRefreshRate].value;
    }
    response.monitors.push_back(std::move(item));
  }
}

void ReportMonitors(CSystemResourceRetrieval&, CHardwareInfoResponse& response) {
  InitMonitor();
  const std::vector<TMonitorInfo> monitors = GetMonitorList();
  LOG_TRACE(L"end DisplayMonitor_GetDisPlayMonitorInfo:%d", static_cast<int>(monitors.size()));
  FillMonitorItems(monitors, response);
}
