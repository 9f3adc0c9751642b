// The device-interface lists of SetupAPI, for the battery class: one interface per battery of the machine.
#include <windows.h>

#include <setupapi.h>

#include <cstring>

#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Devices.h"
#include "tests/support/sim/Machine.h"

namespace {

// GUID_DEVCLASS_BATTERY, which is also the battery's interface class.
constexpr GUID kBatteryClass = {0x72631E54, 0x78A4, 0x11D0, {0xBC, 0xF7, 0x00, 0xAA, 0x00, 0xB7, 0xB3, 0x2A}};

struct TBatterySet {
  size_t count;
};

HDEVINFO WINAPI AnswerSetupDiGetClassDevsW(const GUID* type, PCWSTR enumerator, HWND parent, DWORD flags) {
  if (!type || *type != kBatteryClass || !(flags & DIGCF_DEVICEINTERFACE)) {
    return SIM_REAL("setupapi.dll", SetupDiGetClassDevsW)(type, enumerator, parent, flags);
  }
  if (sim::Machine().Fails("SetupDiGetClassDevsW")) return sim::FailWith(ERROR_INVALID_DATA, INVALID_HANDLE_VALUE);
  const size_t count = sim::Machine()["batteries"].Elements().size();
  return sim::Machine().Handles().Add(sim::EKind::kDeviceSet, std::make_shared<TBatterySet>(TBatterySet{count}));
}

BOOL WINAPI AnswerSetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device, const GUID* type, DWORD index,
                                              SP_DEVICE_INTERFACE_DATA* data) {
  const auto batteries = sim::Machine().Handles().Find<TBatterySet>(set, sim::EKind::kDeviceSet);
  if (!batteries) return SIM_REAL("setupapi.dll", SetupDiEnumDeviceInterfaces)(set, device, type, index, data);
  if (!type || !data) return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  if (data->cbSize != sizeof(*data)) return sim::FailWith(ERROR_INVALID_USER_BUFFER, FALSE);
  if (*type != kBatteryClass || index >= batteries->count) return sim::FailWith(ERROR_NO_MORE_ITEMS, FALSE);
  if (sim::Machine().Fails("SetupDiEnumDeviceInterfaces")) return sim::FailWith(ERROR_INVALID_DATA, FALSE);
  data->InterfaceClassGuid = kBatteryClass;
  data->Flags = SPINT_ACTIVE;
  data->Reserved = index + 1;  // Which battery this is, for the detail.
  return TRUE;
}

BOOL WINAPI AnswerSetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                                   SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD size,
                                                   DWORD* required, SP_DEVINFO_DATA* device) {
  const auto batteries = sim::Machine().Handles().Find<TBatterySet>(set, sim::EKind::kDeviceSet);
  if (!batteries) {
    return SIM_REAL("setupapi.dll", SetupDiGetDeviceInterfaceDetailW)(set, data, detail, size, required, device);
  }
  if (!data || data->cbSize != sizeof(*data) || data->Reserved == 0 || data->Reserved > batteries->count) {
    return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (sim::Machine().Fails("SetupDiGetDeviceInterfaceDetailW")) return sim::FailWith(ERROR_INVALID_DATA, FALSE);
  const std::wstring path = sim::BatteryPath(data->Reserved - 1);
  const DWORD needed = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * sizeof(wchar_t);
  if (required) *required = needed;
  if (!detail && size == 0) return sim::FailWith(ERROR_INSUFFICIENT_BUFFER, FALSE);
  if (!detail || detail->cbSize != sizeof(*detail)) return sim::FailWith(ERROR_INVALID_USER_BUFFER, FALSE);
  if (size < needed) return sim::FailWith(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  return TRUE;
}

BOOL WINAPI AnswerSetupDiDestroyDeviceInfoList(HDEVINFO set) {
  return sim::Machine().Handles().Remove(set, sim::EKind::kDeviceSet) ||
         SIM_REAL("setupapi.dll", SetupDiDestroyDeviceInfoList)(set);
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("setupapi.dll", SetupDiGetClassDevsW),
    SIM_ANSWER("setupapi.dll", SetupDiEnumDeviceInterfaces),
    SIM_ANSWER("setupapi.dll", SetupDiGetDeviceInterfaceDetailW),
    SIM_ANSWER("setupapi.dll", SetupDiDestroyDeviceInfoList),
};

}  // namespace

namespace sim {

std::span<const TAnswer> SetupApiAnswers() { return kAnswers; }

}  // namespace sim
