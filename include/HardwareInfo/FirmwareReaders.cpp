#include "Common/system/Wmi.h"
#include "Common/text/Convert.h"
#include "HardwareInfo/DeviceReaders.h"
#include "HardwareInfo/SystemResourceRetrieval.h"

namespace {

constexpr int kZeroCelsiusInDeciKelvin = 2732;

constexpr TWmiConnectOptions kThermalOptions = {
    .authenticationLevel = RPC_C_AUTHN_LEVEL_PKT,
    .setProxyBlanket = false,
};

}  // namespace

CStringW FormatCimDate(const CStringW& cimDate) {
  // yyyymmddHHMMSS.mmmmmmsUUU
  return cimDate.Left(4) + L"-" + cimDate.Mid(4, 2) + L"-" + cimDate.Mid(6, 2);
}

// Runs on the session's thread, which has COM already.
CStringW QueryThermalZoneTemperature() {
  CWmiConnection wmi;
  if (!wmi.Connect(L"ROOT\\WMI", kThermalOptions)) return {};
  const CComPtr<IEnumWbemClassObject> zones =
      wmi.Query(L"SELECT CurrentTemperature From MSAcpi_ThermalZoneTemperature");
  CComPtr<IWbemClassObject> zone;
  if (!zones || NextWmiObject(zones.Get(), zone) != EWmiNext::kObject) return {};
  CComVariant value;
  if (!GetWmiProperty(zone.Get(), L"CurrentTemperature", value)) return {};
  const std::optional<int32_t> deciKelvin = WmiInteger(value);
  if (!deciKelvin) return {};
  return FormatText(L"%d", (*deciKelvin - kZeroCelsiusInDeciKelvin) / 10);
}

CResourceIterator* CSystemResourceRetrieval::RetrieveBIOS() {
  return ReadFirst(BIOS_Resource, L"Win32_BIOS", [](IWbemClassObject* object, TResourceProperties& properties) {
    StoreProperty(properties, L"Manufacturer", WmiText(object, L"Manufacturer"));
    StoreProperty(properties, L"SMBIOSBIOSVersion", WmiText(object, L"SMBIOSBIOSVersion"));
    // A firmware without a date has none, rather than the two dashes alone.
    const CStringW releaseDate = WmiText(object, L"ReleaseDate");
    StoreProperty(properties, L"ReleaseDate", releaseDate.IsEmpty() ? CStringW() : FormatCimDate(releaseDate));
    StoreProperty(properties, L"SerialNumber", WmiText(object, L"SerialNumber"));
    return true;
  });
}

CResourceIterator* CSystemResourceRetrieval::RetrieveBaseBoard() {
  return ReadFirst(BaseBoard_Resource, L"Win32_BaseBoard",
                   [](IWbemClassObject* object, TResourceProperties& properties) {
                     StoreProperty(properties, L"Manufacturer", WmiText(object, L"Manufacturer"));
                     StoreProperty(properties, L"Product", WmiText(object, L"Product"));
                     StoreProperty(properties, L"SerialNumber", WmiText(object, L"SerialNumber"));
                     StoreProperty(properties, L"Temperature", QueryThermalZoneTemperature());
                     return true;
                   });
}

CResourceIterator* CSystemResourceRetrieval::RetrieveProcessor() {
  return ReadFirst(
      Processor_Resource, L"Win32_Processor", [](IWbemClassObject* object, TResourceProperties& properties) {
        char brand[260] = {};
        StoreProperty(properties, L"Name", GetCpuBrandString(brand) ? AnsiToWide(brand) : WmiText(object, L"Name"));
        StoreProperty(properties, L"MaxClockSpeed", WmiNumberText(object, L"MaxClockSpeed"));
        StoreProperty(properties, L"ExtClock", WmiNumberText(object, L"ExtClock"));
        StoreProperty(properties, L"DataWidth", WmiNumberText(object, L"DataWidth"));
        CStringW level1Data, level1Code, level2;
        if (GetProcessorCacheInfo(level1Data, level1Code, level2)) {
          StoreProperty(properties, L"L1DataCacheSize", level1Data);
          StoreProperty(properties, L"L1CodeCacheSize", level1Code);
          StoreProperty(properties, L"L2CacheSize", level2);
        } else {
          StoreProperty(properties, L"L2CacheSize", WmiNumberText(object, L"L2CacheSize"));
        }
        return true;
      });
}
