/*
 * Lists the battery interfaces through SetupAPI and asks each battery's driver for its data.
 * QueryBatteryInformation gathers the paths and then queries them one by one; a battery that does
 * not answer is left out without stopping the others. Within one battery the tag comes first,
 * because the later requests carry it. The basic information is required, while the texts and the
 * status have fallbacks.
 */
#include <windows.h>

#include <poclass.h>
#include <setupapi.h>
#include <winioctl.h>

#include <cstring>

#include "HardwareInfo/BatteryProbe.h"
#include "Platform/Handle.h"

namespace {

// GUID_DEVCLASS_BATTERY, which is also the batteries' interface class.
constexpr GUID kBatteryClass = {0x72631E54, 0x78A4, 0x11D0, {0xBC, 0xF7, 0x00, 0xAA, 0x00, 0xB7, 0xB3, 0x2A}};
constexpr DWORD kDetailSize = 1024;
// Serves both as the wait for a tag and as the timeout of the status request.
constexpr ULONG kWaitMs = 500;
// What the information requests may fill of their texts, in bytes.
constexpr DWORD kManufacturerNameBytes = 255;
constexpr DWORD kUniqueIdBytes = 260;

struct TDeviceInfoSetTraits {
  using Type = HDEVINFO;
  // SetupDiGetClassDevsW reports failure with this value and not with null.
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type set) noexcept { SetupDiDestroyDeviceInfoList(set); }
};
using CDeviceInfoSet = CUniqueHandle<TDeviceInfoSetTraits>;

// Fails unless the driver filled the whole record.
template <typename Input, typename Output>
bool Ask(HANDLE device, DWORD code, Input input, Output& output) {
  DWORD returned = 0;
  return DeviceIoControl(device, code, &input, sizeof(input), &output, sizeof(output), &returned, nullptr) &&
         returned >= sizeof(output);
}

// A text that the driver may leave without a terminator: the buffer is larger than what it may fill.
std::wstring AskText(HANDLE device, BATTERY_QUERY_INFORMATION query, BATTERY_QUERY_INFORMATION_LEVEL level,
                     DWORD maximumBytes) {
  // The buffer has 261 characters, or 522 bytes, of which the driver may fill at most 260, so
  // zeros remain to end the text.
  wchar_t text[MAX_PATH + 1] = {};
  static_assert(sizeof(text) > kUniqueIdBytes);
  query.InformationLevel = level;
  DWORD returned = 0;
  if (!DeviceIoControl(device, IOCTL_BATTERY_QUERY_INFORMATION, &query, sizeof(query), text, maximumBytes, &returned,
                       nullptr)) {
    // A placeholder instead of an error, so that a missing text does not cost the whole battery.
    return L"N/A";
  }
  return text;
}

bool QueryOne(const std::wstring& path, TBatteryInfo& battery) {
  const CFileHandle device(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device) {
    OutputDebugStringW(L"\r\n  handle==INVALID_HANDLE_VALUE  \r\n");
    return false;
  }
  BATTERY_QUERY_INFORMATION query{};
  // An empty battery slot can still be present as a device; it yields no tag and is skipped.
  if (!Ask(device.Get(), IOCTL_BATTERY_QUERY_TAG, kWaitMs, query.BatteryTag) ||
      query.BatteryTag == BATTERY_TAG_INVALID) {
    OutputDebugStringW(L"\r\n   BatteryTag == BATTERY_TAG_INVALID || !result   \r\n");
    return false;
  }
  query.InformationLevel = BatteryInformation;
  BATTERY_INFORMATION information{};
  if (!Ask(device.Get(), IOCTL_BATTERY_QUERY_INFORMATION, query, information)) {
    OutputDebugStringW(L"\r\n  !result \r\n");
    return false;
  }
  battery.manufacturerName = AskText(device.Get(), query, BatteryManufactureName, kManufacturerNameBytes);
  battery.uniqueId = AskText(device.Get(), query, BatteryUniqueID, kUniqueIdBytes);

  // The driver answers when the power state differs from the given one or the capacity leaves the
  // given range. With zeros for all three, a battery that holds charge is answered at once, and
  // the timeout bounds the wait for others.
  const BATTERY_WAIT_STATUS wait{query.BatteryTag, kWaitMs, 0, 0, 0};
  BATTERY_STATUS status{};
  // Without a status the battery is still listed, with 0 for its power state, remaining capacity
  // and voltage.
  if (!Ask(device.Get(), IOCTL_BATTERY_QUERY_STATUS, wait, status)) status = {};

  const auto* const chemistry = reinterpret_cast<const char*>(information.Chemistry);
  // The field has four bytes and no room for a terminator after a code such as LION, so the length
  // is bounded by its size.
  battery.chemistry.assign(chemistry, strnlen(chemistry, sizeof(information.Chemistry)));
  battery.designedCapacity = information.DesignedCapacity;
  battery.fullChargedCapacity = information.FullChargedCapacity;
  battery.depletion = ComputeDepletion(information.DesignedCapacity, information.FullChargedCapacity);
  battery.technology = information.Technology;
  battery.powerState = status.PowerState;
  battery.remainingCapacity = status.Capacity;
  battery.voltage = status.Voltage;
  return true;
}

}  // namespace

// The share of the designed capacity that is lost, in percent: 50000 designed and 40000 at full
// charge give 10000 * 100 / 50000 = 20. A full charge above the design gives 0, as the unsigned
// subtraction would wrap around; a design of 0 would divide by zero.
float ComputeDepletion(uint32_t designedCapacity, uint32_t fullChargedCapacity) {
  if (designedCapacity == 0 || designedCapacity < fullChargedCapacity) return 0;
  return static_cast<float>(designedCapacity - fullChargedCapacity) * 100.0f / static_cast<float>(designedCapacity);
}

// Appends the paths and returns 1 even when there are none; -1 means that the device set could not
// be opened.
int GetDevicePath(std::vector<std::wstring>& paths) {
  const CDeviceInfoSet set(
      SetupDiGetClassDevsW(&kBatteryClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (!set) return -1;

  alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_W) BYTE buffer[kDetailSize];
  auto* const detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer);
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA device{};
    device.cbSize = sizeof(device);
    // Running past the last interface makes this call fail, which is the normal end of the loop.
    if (!SetupDiEnumDeviceInterfaces(set.Get(), nullptr, &kBatteryClass, index, &device)) break;
    std::memset(buffer, 0, sizeof(buffer));
    // SetupAPI expects the size of the fixed structure here, not that of the buffer, and refuses
    // the call otherwise.
    detail->cbSize = sizeof(*detail);
    if (!SetupDiGetDeviceInterfaceDetailW(set.Get(), &device, detail, sizeof(buffer) - sizeof(wchar_t), nullptr,
                                          nullptr)) {
      break;
    }
    paths.emplace_back(detail->DevicePath);  // Terminated: the last character is never handed out.
  }
  return 1;
}

// Adds to the vector without clearing it. A result of 1 says only that the listing worked, so the
// vector may have gained nothing.
int QueryBatteryInformation(std::vector<TBatteryInfo>& batteries) {
  std::vector<std::wstring> paths;
  const int listed = GetDevicePath(paths);
  OutputDebugStringW(L"\r\n GetDevicePath \r\n");
  if (listed == -1) return -1;
  for (const std::wstring& path : paths) {
    OutputDebugStringW((L"\r\n  aa  \r\n" + path + L"\r\n").c_str());
    TBatteryInfo battery;
    battery.devicePath = path;
    if (QueryOne(path, battery)) batteries.push_back(std::move(battery));
  }
  return 1;
}
