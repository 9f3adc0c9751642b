#include <windows.h>

#include "Common/suite/ShimModule.h"
#include "Common/system/ModulePath.h"
#include "HardwareInfo/BatteryProbe.h"
#include "HardwareInfo/SystemResourceRetrieval.h"

namespace {

// The suite's power plug-in, which knows what the battery driver does not tell: the cycle count and
// the date the battery was made. Beside the executable only: never the current folder.
constexpr wchar_t kPowerPlugin[] = L"Modules\\KrestPowerPlugin.dll";
constexpr int kDateLength = 20;
using TQueryBatteryInfo = bool(int number, int* cycleCount, wchar_t* date, int length);

constexpr const char* kPolymerChemistries[] = {"LI P", "LIP"};

struct TPowerStateText {
  ULONG state;
  const wchar_t* text;
};

constexpr TPowerStateText kPowerStates[] = {
    {1, L"电源连接"}, {2, L"放电"}, {3, L"充电"}, {4, L"电压在极限"}, {5, L"电源连接在充电"},
};
constexpr ULONG kOnLine = 1;
constexpr ULONG kOnLineCharging = 5;

const wchar_t* PowerStateText(ULONG state) {
  for (const TPowerStateText& row : kPowerStates) {
    if (row.state == state) return row.text;
  }
  return L"未知";
}

const wchar_t* ChemistryText(const std::string& chemistry) {
  for (const char* polymer : kPolymerChemistries) {
    if (_stricmp(chemistry.c_str(), polymer) == 0) return L"锂聚合物电池";
  }
  return L"锂电池";
}

// Loaded only where the wrapper DLL allows it.
CModuleHandle LoadPowerPlugin() {
  const auto isTdw = SHIM_EXPORT(SM_Auth_IsTDW);
  if (!isTdw || isTdw() != 0) return {};
  return CModuleHandle(LoadLibraryExW(GetExeFolder() + kPowerPlugin, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

// Signed, as every number of a property map is: a driver's unknown value, 0xFFFFFFFF, reads -1.
CStringW Number(int32_t value) { return FormatText(L"%d", value); }

std::unique_ptr<TResourceProperties> MakeBatteryProperties(const TBatteryInfo& battery, int number,
                                                           TQueryBatteryInfo* queryBatteryInfo) {
  auto properties = std::make_unique<TResourceProperties>();
  StoreProperty(*properties, L"Manufacture", battery.manufacturerName.c_str());
  StoreProperty(*properties, L"FullChargedCapacity", Number(battery.fullChargedCapacity));
  StoreProperty(*properties, L"DesignCapacity", Number(battery.designedCapacity));
  StoreProperty(*properties, L"BatteryDepletion", FormatText(L"%.2f", static_cast<double>(battery.depletion)));
  StoreProperty(*properties, L"Capacity", Number(battery.remainingCapacity));
  // Receivers have always found the technology under this name.
  StoreProperty(*properties, L"Temperature", Number(battery.technology));
  StoreProperty(*properties, L"SerialNumber", battery.uniqueId.c_str());
  StoreProperty(*properties, L"Voltage", Number(battery.voltage));
  if (queryBatteryInfo) {
    OutputDebugStringW(L"fnQueryBatteryInfo");
    int cycleCount = -1;
    wchar_t date[kDateLength] = {};
    if (queryBatteryInfo(number, &cycleCount, date, kDateLength)) {
      date[kDateLength - 1] = L'\0';  // The plug-in's text is not trusted to end.
      StoreProperty(*properties, L"CycleCount", Number(cycleCount));
      StoreProperty(*properties, L"ManufactureDate", date);
      OutputDebugStringW(date);
    }
  }
  const CStringW chemistry = ChemistryText(battery.chemistry);
  StoreProperty(*properties, L"Chemistry", chemistry);
  const CStringW product = CStringW(battery.uniqueId.c_str()) + L" - " + chemistry;
  OutputDebugStringW(product);
  StoreProperty(*properties, L"Product", product);
  StoreProperty(*properties, L"PowerState", PowerStateText(battery.powerState));

  SYSTEM_POWER_STATUS power{};
  if (!GetSystemPowerStatus(&power)) {
    power.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    power.BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  }
  StoreProperty(*properties, L"Percentage", Number(power.BatteryLifePercent));
  if (battery.powerState != kOnLine && battery.powerState != kOnLineCharging) {
    StoreProperty(*properties, L"BatteryLifeTime", Number(static_cast<int32_t>(power.BatteryLifeTime)));
  }
  return properties;
}

}  // namespace

CResourceIterator* CSystemResourceRetrieval::RetrieveBattery() {
  CResourceIterator* const cursor = Cursor(Battery_Resource);
  std::vector<TBatteryInfo> batteries;
  if (!cursor || QueryBatteryInformation(batteries) != 1) {
    OutputDebugStringW(L"\r\n  error  \r\n");
    return nullptr;
  }
  cursor->Clear();

  const CModuleHandle powerPlugin = LoadPowerPlugin();
  const auto queryBatteryInfo = FindExport<TQueryBatteryInfo>(powerPlugin.Get(), "QueryBatteryInfo");
  for (size_t index = 0; index < batteries.size(); ++index) {
    OutputDebugStringW(L"\r\n  has values  \r\n");
    cursor->Append(MakeBatteryProperties(batteries[index], static_cast<int>(index + 1), queryBatteryInfo));
  }
  return cursor;
}
