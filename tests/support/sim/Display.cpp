// Display adapters, monitors and their modes. "monitors": [{"id": "MONITOR\\ABC1234\\{guid}\\0001",
// "width": 1920, "height": 1080, "hz": 60, "edid": "hex"}], with "name", "adapter", "bits", "modes"
// ([[width, height, hz], …], the current mode when absent) and "state" (the monitor's state flags, active
// and attached when absent) where the defaults do not do. The monitors stand side by side, the first one
// primary. The machine has no display but these.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "Common/text/Convert.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"
#include "tests/support/sim/Monitors.h"

namespace {

constexpr DWORD kDefaultBits = 32;
constexpr int kDefaultState = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
constexpr wchar_t kMonitorInterface[] = L"{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";

struct TMode {
  DWORD width, height, hz;
};

TMode CurrentMode(const CJsonView& monitor) {
  return {static_cast<DWORD>(monitor["width"].Int().value_or(0)),
          static_cast<DWORD>(monitor["height"].Int().value_or(0)), static_cast<DWORD>(monitor["hz"].Int().value_or(0))};
}

std::vector<TMode> Modes(const CJsonView& monitor) {
  std::vector<TMode> modes;
  for (const CJsonView& mode : monitor["modes"].Elements()) {
    modes.push_back({static_cast<DWORD>(mode.At(0).Int().value_or(0)), static_cast<DWORD>(mode.At(1).Int().value_or(0)),
                     static_cast<DWORD>(mode.At(2).Int().value_or(0))});
  }
  if (modes.empty()) modes.push_back(CurrentMode(monitor));
  return modes;
}

RECT Bounds(const std::vector<sim::TMonitor>& monitors, size_t index) {
  LONG left = 0;
  for (size_t before = 0; before < index; ++before) left += CurrentMode(monitors[before].description).width;
  const TMode mode = CurrentMode(monitors[index].description);
  return {left, 0, left + static_cast<LONG>(mode.width), static_cast<LONG>(mode.height)};
}

// The monitor handles are the machine's own, one for each position, for the life of the process.
HMONITOR MonitorHandle(size_t index) {
  static CCriticalSection lock;
  static std::vector<HANDLE> handles;
  const CScopedLock locked(lock);
  while (handles.size() <= index) handles.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  return static_cast<HMONITOR>(handles[index]);
}

std::optional<size_t> MonitorIndex(HMONITOR handle, size_t count) {
  for (size_t index = 0; index < count; ++index) {
    if (MonitorHandle(index) == handle) return index;
  }
  return std::nullopt;
}

std::optional<size_t> AdapterIndex(const std::vector<sim::TMonitor>& monitors, LPCWSTR device) {
  if (!device) return monitors.empty() ? std::nullopt : std::optional<size_t>(0);  // The primary one.
  for (size_t index = 0; index < monitors.size(); ++index) {
    if (sim::EqualsNoCase(monitors[index].adapter, device)) return index;
  }
  return std::nullopt;
}

void Copy(WCHAR* field, size_t capacity, std::wstring_view text) {
  const size_t length = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), length, field);
  field[length] = L'\0';
}

BOOL WINAPI AnswerEnumDisplayMonitors(HDC dc, const RECT*, MONITORENUMPROC callback, LPARAM data) {
  if (!callback) return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  if (sim::Machine().Fails("EnumDisplayMonitors")) return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  const std::vector<sim::TMonitor> monitors = sim::Monitors();
  for (size_t index = 0; index < monitors.size(); ++index) {
    RECT bounds = Bounds(monitors, index);
    if (!callback(MonitorHandle(index), dc, &bounds, data)) break;
  }
  return TRUE;
}

BOOL WINAPI AnswerGetMonitorInfoW(HMONITOR handle, MONITORINFO* information) {
  const std::vector<sim::TMonitor> monitors = sim::Monitors();
  const std::optional<size_t> index = MonitorIndex(handle, monitors.size());
  if (!index || sim::Machine().Fails("GetMonitorInfoW")) return sim::FailWith(ERROR_INVALID_MONITOR_HANDLE, FALSE);
  if (!information || (information->cbSize != sizeof(MONITORINFO) && information->cbSize != sizeof(MONITORINFOEXW))) {
    return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  }
  information->rcMonitor = information->rcWork = Bounds(monitors, *index);
  information->dwFlags = *index == 0 ? MONITORINFOF_PRIMARY : 0;
  if (information->cbSize == sizeof(MONITORINFOEXW)) {
    auto* const extended = reinterpret_cast<MONITORINFOEXW*>(information);
    Copy(extended->szDevice, CCHDEVICENAME, monitors[*index].adapter);
  }
  return TRUE;
}

BOOL WINAPI AnswerEnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* record, DWORD flags) {
  if (!record || record->cb < offsetof(DISPLAY_DEVICEW, DeviceID)) return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  if (sim::Machine().Fails("EnumDisplayDevicesW", device ? device : L"")) return FALSE;
  const std::vector<sim::TMonitor> monitors = sim::Monitors();
  const bool whole = record->cb >= sizeof(DISPLAY_DEVICEW);
  std::wstring id, key;
  if (!device) {
    if (index >= monitors.size()) return FALSE;
    const CJsonView& monitor = monitors[index].description;
    Copy(record->DeviceName, std::size(record->DeviceName), monitors[index].adapter);
    Copy(record->DeviceString, std::size(record->DeviceString),
         monitor["adapter"].WideText().value_or(L"Simulated Display Adapter").View());
    record->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
    id = monitor["adapterId"].WideText().value_or(L"").View();
    key = L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{5B45201D-F2F2-4F3B-85BB-30FF1F953599}\\" +
          std::to_wstring(1000 + index);
  } else {
    const std::optional<size_t> adapter = AdapterIndex(monitors, device);
    if (!adapter || index != 0) return FALSE;  // One monitor to each adapter.
    const sim::TMonitor& monitor = monitors[*adapter];
    Copy(record->DeviceName, std::size(record->DeviceName), monitor.adapter + L"\\Monitor0");
    Copy(record->DeviceString, std::size(record->DeviceString),
         monitor.description["name"].WideText().value_or(L"Generic PnP Monitor").View());
    record->StateFlags = static_cast<DWORD>(monitor.description["state"].Int().value_or(kDefaultState));
    id = monitor.description["id"].WideText().value_or(L"").View();
    if (flags & EDD_GET_DEVICE_INTERFACE_NAME) {
      id = L"\\\\?\\DISPLAY#" + monitor.model + L"#" + std::to_wstring(*adapter + 1) + L"#" + kMonitorInterface;
    }
    key = L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\" + monitor.driver;
  }
  if (whole) {
    Copy(record->DeviceID, std::size(record->DeviceID), id);
    Copy(record->DeviceKey, std::size(record->DeviceKey), key);
  }
  return TRUE;
}

BOOL WINAPI AnswerEnumDisplaySettingsExW(LPCWSTR device, DWORD number, DEVMODEW* mode, DWORD) {
  if (!mode || mode->dmSize < offsetof(DEVMODEW, dmDisplayFrequency) + sizeof(mode->dmDisplayFrequency)) {
    return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (sim::Machine().Fails("EnumDisplaySettingsW", device ? device : L"")) return FALSE;
  const std::vector<sim::TMonitor> monitors = sim::Monitors();
  const std::optional<size_t> adapter = AdapterIndex(monitors, device);
  if (!adapter) return FALSE;
  const CJsonView& monitor = monitors[*adapter].description;
  const std::vector<TMode> modes = Modes(monitor);
  const bool current = number == ENUM_CURRENT_SETTINGS || number == ENUM_REGISTRY_SETTINGS;
  if (!current && number >= modes.size()) return FALSE;

  const TMode chosen = current ? CurrentMode(monitor) : modes[number];
  const RECT bounds = Bounds(monitors, *adapter);
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_POSITION;
  mode->dmBitsPerPel = static_cast<DWORD>(monitor["bits"].Int().value_or(kDefaultBits));
  mode->dmPelsWidth = chosen.width;
  mode->dmPelsHeight = chosen.height;
  mode->dmDisplayFrequency = chosen.hz;
  mode->dmPosition = {bounds.left, bounds.top};
  return TRUE;
}

BOOL WINAPI AnswerEnumDisplaySettingsW(LPCWSTR device, DWORD number, DEVMODEW* mode) {
  return AnswerEnumDisplaySettingsExW(device, number, mode, 0);
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("user32.dll", EnumDisplayMonitors),    SIM_ANSWER("user32.dll", GetMonitorInfoW),
    SIM_ANSWER("user32.dll", EnumDisplayDevicesW),    SIM_ANSWER("user32.dll", EnumDisplaySettingsW),
    SIM_ANSWER("user32.dll", EnumDisplaySettingsExW),
};

}  // namespace

namespace sim {

std::vector<TMonitor> Monitors() {
  std::vector<TMonitor> monitors;
  for (const CJsonView& description : Machine()["monitors"].Elements()) {
    const std::wstring id(description["id"].WideText().value_or(L"").View());
    const size_t first = id.find(L'\\');
    const size_t second = first == std::wstring::npos ? first : id.find(L'\\', first + 1);
    TMonitor monitor{description, L"\\\\.\\DISPLAY" + std::to_wstring(monitors.size() + 1), {}, {}};
    if (second != std::wstring::npos) {
      monitor.model = id.substr(first + 1, second - first - 1);
      monitor.driver = id.substr(second + 1);
    }
    monitors.push_back(std::move(monitor));
  }
  return monitors;
}

std::span<const TAnswer> DisplayAnswers() { return kAnswers; }

}  // namespace sim
