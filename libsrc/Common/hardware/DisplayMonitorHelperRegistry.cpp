#include <algorithm>
#include <cwctype>

#include "Common/hardware/DisplayMonitorHelper.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"

namespace {

// Where the display driver copies each monitor's EDID: DISPLAY\<model>\<instance>\Device Parameters.
constexpr wchar_t kDisplayKey[] = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";
constexpr wchar_t kDeviceParametersKey[] = L"Device Parameters";
constexpr wchar_t kDriverValue[] = L"Driver";
constexpr wchar_t kEdidValue[] = L"EDID";
// A 32-bit process reads the machine's own keys.
constexpr REGSAM kReadAccess = KEY_READ | KEY_WOW64_64KEY;

// The whole value, which holds the extension blocks after the base block.
bool ReadBinaryValue(HKEY key, const wchar_t* name, std::vector<uint8_t>& bytes) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  bytes.resize(size);
  if (RegQueryValueExW(key, name, nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS) return false;
  bytes.resize(std::min<size_t>(size, bytes.size()));
  return true;
}

// The EDID of the model's instance that has that driver.
bool ReadModelEdid(const winreg::RegKeyHandle& modelKey, const std::wstring& driver, std::vector<uint8_t>& edid) {
  for (const std::wstring& instanceName : modelKey.EnumSubKeys()) {
    LOG_TRACE(L"TryOpen");
    winreg::RegKeyHandle instance;
    if (instance.TryOpen(modelKey.Get(), instanceName, kReadAccess) != ERROR_SUCCESS) return false;
    LOG_TRACE(L"StringIsEqualsNoCase");
    std::wstring instanceDriver;
    instance.ReadString(kDriverValue, instanceDriver);
    if (!StringIsEqualsNoCase(instanceDriver, driver)) continue;

    winreg::RegKeyHandle parameters;
    if (parameters.TryOpen(instance.Get(), kDeviceParametersKey, kReadAccess) != ERROR_SUCCESS) return false;
    LOG_TRACE(L"TryOpen succ");
    if (ReadBinaryValue(parameters.Get(), kEdidValue, edid)) return true;
  }
  return false;
}

}  // namespace

bool SplitDeviceId(const std::wstring& deviceId, std::wstring& model, std::wstring& driver) {
  model.clear();
  driver.clear();
  const size_t first = deviceId.find(L'\\');
  const size_t second = first == std::wstring::npos ? first : deviceId.find(L'\\', first + 1);
  if (second == std::wstring::npos) return false;
  model = deviceId.substr(first + 1, second - first - 1);
  driver = deviceId.substr(second + 1);
  return true;
}

bool GetMonitorFormRegedit(const std::wstring& model, const std::wstring& driver,
                           std::array<uint8_t, kEdidBlockSize>& buffer) {
  LOG_TRACE(L"start GetMonitorFormRegedit");
  winreg::RegKeyHandle display;
  if (display.TryOpen(HKEY_LOCAL_MACHINE, kDisplayKey, kReadAccess) != ERROR_SUCCESS) return false;
  try {
    for (const std::wstring& modelName : display.EnumSubKeys()) {
      LOG_TRACE(L"EnumSubKeys:%s", modelName.c_str());
      if (!StringIsEqualsNoCase(modelName, model)) continue;
      winreg::RegKeyHandle modelKey;
      if (modelKey.TryOpen(display.Get(), modelName, kReadAccess) != ERROR_SUCCESS) return true;
      std::vector<uint8_t> edid;
      if (!ReadModelEdid(modelKey, driver, edid)) continue;
      const size_t size = std::min(edid.size(), buffer.size());
      LOG_TRACE(L"EDIDValue,size:%d", static_cast<int>(size));
      std::copy_n(edid.begin(), size, buffer.begin());
      return true;
    }
  } catch (const winreg::RegException& error) {
    LOG_TRACE(L"EnumSubKeys failed: %d", error.code().value());
  }
  return true;  // Without an EDID, the buffer stays as it was.
}

bool StringIsEqualsNoCase(std::wstring_view left, std::wstring_view right) {
  return std::ranges::equal(left, right, [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}
