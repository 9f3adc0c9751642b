#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Common/hardware/Edid.h"
#include "Common/system/CriticalSection.h"

// The monitors attached to the desktop, with their modes and the physical size that their EDID gives.
// Reports may run on several threads at once: each one builds its list apart and swaps it in whole.

struct TMonitorInfo {
  std::string deviceName;  // UTF-8, such as \\.\DISPLAY1
  bool primary = false;
  int colorBits = 0;  // Of the current mode.
  int physicalWidth = 0;
  int physicalHeight = 0;  // Millimetres.
  int currentWidth = 0;
  int currentHeight = 0;
  int largestWidth = 0;
  int largestHeight = 0;
  int refreshRate = 0;  // Hertz, of the current mode.
  double diagonal = 0;  // Inches.
};

// Rebuilds the monitor list. Always true.
bool InitMonitor();
// The list that the latest InitMonitor built. A copy, since another report may rebuild it meanwhile.
std::vector<TMonitorInfo> GetMonitorList();
// Adds one monitor to the std::vector<TMonitorInfo> that `list` points to. Always continues.
BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC dc, LPRECT bounds, LPARAM list);

// The EDID fields of each monitor model that the process has seen. The first parse of a model stays
// for the life of the process, even when a later one reads differently.
class CDisplayMonitorHelper {
 public:
  static CDisplayMonitorHelper& Instance();

  // Finds the monitors again and parses the EDID of each model not seen before. Always true.
  bool InitEDID();

  // The fields of the model whose monitor has that adapter name (\\.\DISPLAY1 for
  // \\.\DISPLAY1\Monitor0). False when no model has.
  bool GetMonitorDataByDeviceId(const std::string& name, std::vector<TEdidField>& fields) const;
  // Sets each of the two that the EDID has, in millimetres; leaves the others.
  void GetPhysicalSizeByDeviceId(const std::string& name, int& width, int& height) const;

  // The monitors that the latest InitEDID found.
  std::vector<DISPLAY_DEVICEW> CurrentMonitors() const;

 private:
  CDisplayMonitorHelper() = default;

  mutable CCriticalSection m_lock;
  std::vector<DISPLAY_DEVICEW> m_devices;
  std::map<std::wstring, std::vector<TEdidField>> m_fields;  // By model, such as DEL4085.
};

// The active monitors of every display adapter. True when there is at least one.
bool GetCurrentMonitor(std::vector<DISPLAY_DEVICEW>& devices);

// MONITOR\DEL4085\{guid}\0001 gives the model DEL4085 and the driver {guid}\0001. False, with both
// empty, for an id with fewer than two backslashes.
bool SplitDeviceId(const std::wstring& deviceId, std::wstring& model, std::wstring& driver);

// Copies the first 128 bytes of the EDID of the model's instance that has that driver. The buffer
// stays as it was when none has one; the answer is false only when the display key cannot be opened.
bool GetMonitorFormRegedit(const std::wstring& model, const std::wstring& driver,
                           std::array<uint8_t, kEdidBlockSize>& buffer);

// Same length, and equal character by character once each is lower-cased.
bool StringIsEqualsNoCase(std::wstring_view left, std::wstring_view right);
