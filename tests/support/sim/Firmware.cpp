// The firmware's tables and what the firmware tells Windows: the SMBIOS table, the installed memory and
// the power supply.
#include <windows.h>

#include <algorithm>

#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"

namespace {

constexpr DWORD kRawSmbios = 0x52534D42;  // 'RSMB'

UINT WINAPI AnswerGetSystemFirmwareTable(DWORD provider, DWORD id, void* buffer, DWORD size) {
  if (sim::Machine().Fails("GetSystemFirmwareTable")) return sim::FailWith(ERROR_GEN_FAILURE, 0u);
  const auto hex = sim::Machine()["smbios"].Text();
  // The raw SMBIOS table is the only table of its provider, and the machine has no other provider.
  if (provider != kRawSmbios || id != 0 || !hex) return sim::FailWith(ERROR_NOT_FOUND, 0u);

  std::string table = sim::DecodeHex(*hex, "smbios");
  // A short table's header still claims the whole length.
  table.resize(
      sim::ShortenAnswer("GetSystemFirmwareTable", {}, static_cast<BYTE*>(buffer), buffer ? size : 0, table.size()));
  if (buffer && size >= table.size()) {
    std::ranges::copy(table, static_cast<char*>(buffer));
    SetLastError(ERROR_SUCCESS);
  } else {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
  }
  return static_cast<UINT>(table.size());
}

BOOL WINAPI AnswerGetPhysicallyInstalledSystemMemory(ULONGLONG* kilobytes) {
  if (!kilobytes) return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  const auto installed = sim::Machine()["installedMemoryKb"].Int64();
  // Windows finds the figure in the SMBIOS memory devices; without it the call fails as on such firmware.
  if (!installed || sim::Machine().Fails("GetPhysicallyInstalledSystemMemory")) {
    return sim::FailWith(ERROR_INVALID_DATA, FALSE);
  }
  *kilobytes = static_cast<ULONGLONG>(*installed);
  return TRUE;
}

// "power": {"acLineStatus": 0, "batteryFlag": 1, "batteryLifePercent": 80, "batteryLifeTime": 7260}. A
// machine without the member runs from the mains and has no system battery.
BOOL WINAPI AnswerGetSystemPowerStatus(SYSTEM_POWER_STATUS* status) {
  if (!status) return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);
  if (sim::Machine().Fails("GetSystemPowerStatus")) return sim::FailWith(ERROR_GEN_FAILURE, FALSE);
  const CJsonView power = sim::Machine()["power"];
  *status = {};
  status->ACLineStatus = static_cast<BYTE>(power["acLineStatus"].Int().value_or(AC_LINE_ONLINE));
  status->BatteryFlag = static_cast<BYTE>(power["batteryFlag"].Int().value_or(BATTERY_FLAG_NO_BATTERY));
  status->BatteryLifePercent =
      static_cast<BYTE>(power["batteryLifePercent"].Int().value_or(BATTERY_PERCENTAGE_UNKNOWN));
  status->BatteryLifeTime = static_cast<DWORD>(power["batteryLifeTime"].Int().value_or(-1));
  status->BatteryFullLifeTime = static_cast<DWORD>(power["batteryFullLifeTime"].Int().value_or(-1));
  return TRUE;
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("kernel32.dll", GetSystemFirmwareTable),
    SIM_ANSWER("kernel32.dll", GetPhysicallyInstalledSystemMemory),
    SIM_ANSWER("kernel32.dll", GetSystemPowerStatus),
};

}  // namespace

namespace sim {

std::span<const TAnswer> FirmwareAnswers() { return kAnswers; }

}  // namespace sim
