#include "Common/hardware/DisplayMonitorHelper.h"

#include <charconv>

#include "Common/system/Logger.h"
#include "Common/text/Convert.h"

namespace {

// Of a monitor's DISPLAY_DEVICE state: it shows part of the desktop, and it is plugged in.
constexpr DWORD kActiveAttached = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;

DISPLAY_DEVICEW EmptyDevice() {
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof(device);
  return device;
}

// \\.\DISPLAY1 names \\.\DISPLAY1\Monitor0, but not \\.\DISPLAY10\Monitor0.
bool IsOnAdapter(std::string_view monitorName, std::string_view adapterName) {
  if (!monitorName.starts_with(adapterName)) return false;
  return monitorName.size() == adapterName.size() || monitorName[adapterName.size()] == '\\';
}

void ReadMillimetres(const std::vector<TEdidField>& fields, std::string_view key, int& millimetres) {
  const std::string* const text = FindEdidField(fields, key);
  if (!text) return;
  int number = 0;
  if (std::from_chars(text->data(), text->data() + text->size(), number).ec == std::errc()) millimetres = number;
}

}  // namespace

CDisplayMonitorHelper& CDisplayMonitorHelper::Instance() {
  static CDisplayMonitorHelper helper;
  return helper;
}

bool CDisplayMonitorHelper::InitEDID() {
  LOG_TRACE(L"start InitEDID");
  std::vector<DISPLAY_DEVICEW> devices;
  GetCurrentMonitor(devices);

  for (const DISPLAY_DEVICEW& device : devices) {
    std::wstring model, driver;
    SplitDeviceId(device.DeviceID, model, driver);
    LOG_TRACE(L"DeviceID:%s,Model:%s,Driver:%s", device.DeviceID, model.c_str(), driver.c_str());

    // A monitor whose EDID is not there is parsed all the same, as zeros.
    std::array<uint8_t, kEdidBlockSize> edid = {};
    if (!GetMonitorFormRegedit(model, driver, edid)) continue;
    std::vector<TEdidField> fields = {{"Name", WideToUtf8(device.DeviceString)},
                                      {"DeviceName", WideToUtf8(device.DeviceName)}};
    LOG_TRACE(L"start ParserEDID");
    ParserEDID(edid, fields);

    const CScopedLock locked(m_lock);
    m_fields.emplace(std::move(model), std::move(fields));  // The first parse of a model stays.
  }

  const CScopedLock locked(m_lock);
  m_devices = std::move(devices);
  return true;
}

bool CDisplayMonitorHelper::GetMonitorDataByDeviceId(const std::string& name, std::vector<TEdidField>& fields) const {
  LOG_TRACE(L"start GetMonitorDataByDeviceId");
  const CScopedLock locked(m_lock);
  for (const auto& [model, modelFields] : m_fields) {
    const std::string* const deviceName = FindEdidField(modelFields, "DeviceName");
    if (deviceName && IsOnAdapter(*deviceName, name)) {
      fields = modelFields;
      return true;
    }
  }
  LOG_TRACE(L"end GetMonitorDataByDeviceId");
  return false;
}

void CDisplayMonitorHelper::GetPhysicalSizeByDeviceId(const std::string& name, int& width, int& height) const {
  LOG_TRACE(L"start GetPhysicalSizeByDeviceId");
  std::vector<TEdidField> fields;
  if (GetMonitorDataByDeviceId(name, fields)) {
    ReadMillimetres(fields, "Max.physicalWidth", width);
    ReadMillimetres(fields, "Max.physicalHeight", height);
  }
  LOG_TRACE(L"end GetPhysicalSizeByDeviceId");
}

std::vector<DISPLAY_DEVICEW> CDisplayMonitorHelper::CurrentMonitors() const {
  const CScopedLock locked(m_lock);
  return m_devices;
}

bool GetCurrentMonitor(std::vector<DISPLAY_DEVICEW>& devices) {
  LOG_TRACE(L"start GetCurrentMonitor");
  devices.clear();
  DISPLAY_DEVICEW adapter = EmptyDevice();
  for (DWORD adapterIndex = 0; EnumDisplayDevicesW(nullptr, adapterIndex, &adapter, 0); ++adapterIndex) {
    // Each adapter counts its monitors from 0.
    DISPLAY_DEVICEW monitor = EmptyDevice();
    for (DWORD monitorIndex = 0; EnumDisplayDevicesW(adapter.DeviceName, monitorIndex, &monitor, 0); ++monitorIndex) {
      if ((monitor.StateFlags & kActiveAttached) == kActiveAttached) devices.push_back(monitor);
      monitor = EmptyDevice();
    }
    adapter = EmptyDevice();
  }
  LOG_TRACE(L"end GetCurrentMonitor");
  return !devices.empty();
}
