#include "Common/system/Wmi.h"
#include "HardwareInfo/AtaSmartReader.h"
#include "HardwareInfo/SmartAttributes.h"

namespace {

constexpr TWmiConnectOptions kStorageDriverOptions = {
    .authenticationLevel = RPC_C_AUTHN_LEVEL_DEFAULT,
    .setProxyBlanket = true,
};

// The storage driver names its entry after the disk's device instance, with a suffix of its own.
bool IsEntryOf(const CStringW& instanceName, const CStringW& pnpDeviceId) {
  return !pnpDeviceId.IsEmpty() && instanceName.Left(pnpDeviceId.GetLength()).EqualsNoCase(pnpDeviceId);
}

}  // namespace

int32_t CAtaSmartReader::ReadSmartTemperatureFromWmi(const CStringW& pnpDeviceId) {
  // Another disk's entry would give this disk a temperature that is not its own.
  if (pnpDeviceId.IsEmpty()) return 0;
  const CComInitializer com(COINIT_MULTITHREADED);
  if (!com.IsUsable()) return 0;
  CWmiConnection wmi;
  if (!wmi.Connect(L"ROOT\\WMI", kStorageDriverOptions)) return 0;
  const CComPtr<IEnumWbemClassObject> entries = wmi.Query(L"select * from MSStorageDriver_ATAPISmartData");
  if (!entries) return 0;

  for (;;) {
    CComPtr<IWbemClassObject> entry;
    if (NextWmiObject(entries.Get(), entry) != EWmiNext::kObject) return 0;
    if (!IsEntryOf(WmiText(entry.Get(), L"InstanceName"), pnpDeviceId)) continue;
    CComVariant table;
    if (!GetWmiProperty(entry.Get(), L"VendorSpecific", table)) return 0;
    return ScanSmartTemperature(WmiBytes(table));
  }
}
