#include <cmath>

#include "Common/hardware/DisplayMonitorHelper.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "Platform/Handle.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The screen's device context, which the monitor enumeration draws on.
struct TScreenDcTraits {
  using Type = HDC;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type dc) noexcept { ReleaseDC(nullptr, dc); }
};
using CScreenDc = CUniqueHandle<TScreenDcTraits>;

struct TMonitorList {
  CCriticalSection lock;
  std::vector<TMonitorInfo> monitors;
};

TMonitorList& MonitorList() {
  static TMonitorList list;
  return list;
}

DEVMODEW EmptyMode() {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  return mode;
}

void ReadModes(const wchar_t* device, TMonitorInfo& info) {
  DEVMODEW mode = EmptyMode();
  if (EnumDisplaySettingsW(device, ENUM_CURRENT_SETTINGS, &mode)) {
    info.colorBits = static_cast<int>(mode.dmBitsPerPel);
    info.refreshRate = static_cast<int>(mode.dmDisplayFrequency);
    info.currentWidth = static_cast<int>(mode.dmPelsWidth);
    info.currentHeight = static_cast<int>(mode.dmPelsHeight);
  }
  info.largestWidth = info.currentWidth;
  info.largestHeight = info.currentHeight;
  mode = EmptyMode();
  for (DWORD number = 0; EnumDisplaySettingsW(device, number, &mode); ++number) {
    const int width = static_cast<int>(mode.dmPelsWidth);
    const int height = static_cast<int>(mode.dmPelsHeight);
    if (width > info.largestWidth || (width == info.largestWidth && height > info.largestHeight)) {
      info.largestWidth = width;
      info.largestHeight = height;
    }
    mode = EmptyMode();
  }
}

}  // namespace

bool InitMonitor() {
  LOG_TRACE(L"start InitMonitor");
  std::vector<TMonitorInfo> monitors;
  {
    const CScreenDc screen(GetDC(nullptr));
    EnumDisplayMonitors(screen.Get(), nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&monitors));
  }
  TMonitorList& list = MonitorList();
  const CScopedLock locked(list.lock);
  list.monitors = std::move(monitors);
  return true;
}

std::vector<TMonitorInfo> GetMonitorList() {
  TMonitorList& list = MonitorList();
  const CScopedLock locked(list.lock);
  return list.monitors;
}

BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC dc, LPRECT, LPARAM list) {
  MONITORINFOEXW monitorInfo = {};
  monitorInfo.cbSize = sizeof(monitorInfo);
  if (!GetMonitorInfoW(monitor, &monitorInfo)) {
    LOG_TRACE(L"GetMonitorInfo failed: %u", GetLastError());  // It went away meanwhile.
    return TRUE;
  }
  TMonitorInfo info;
  info.deviceName = WideToUtf8(monitorInfo.szDevice);
  info.primary = (monitorInfo.dwFlags & MONITORINFOF_PRIMARY) != 0;
  ReadModes(monitorInfo.szDevice, info);

  LOG_TRACE(L"start InitEDID:%s", monitorInfo.szDevice);
  CDisplayMonitorHelper& helper = CDisplayMonitorHelper::Instance();
  helper.InitEDID();
  int width = 0, height = 0;
  helper.GetPhysicalSizeByDeviceId(info.deviceName, width, height);
  if (width < 1 || height < 1) {
    width = GetDeviceCaps(dc, HORZSIZE);
    height = GetDeviceCaps(dc, VERTSIZE);
  }
  info.physicalWidth = width;
  info.physicalHeight = height;
  info.diagonal =
      std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height) / kMillimetresPerInch;

  // Windows hands the list back as the enumeration's user value.
  auto* const out = reinterpret_cast<std::vector<TMonitorInfo>*>(list);  // NOLINT(performance-no-int-to-ptr): LPARAM
  out->push_back(std::move(info));
  return TRUE;
}
