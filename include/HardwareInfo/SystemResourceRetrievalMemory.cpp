// The memory probe. It keeps to WMI connection steps of its own so that it can tell which one failed.
#include <windows.h>

#include <wbemidl.h>

#include <cwctype>
#include <limits>
#include <optional>

#include "Common/identity/IdentityValues.h"
#include "Common/identity/SmbiosFirmware.h"
#include "Common/suite/ConfigManager.h"
#include "Common/system/Logger.h"
#include "Common/system/StaticTables.h"
#include "Common/system/Wmi.h"
#include "Common/text/Convert.h"
#include "HardwareInfo/MachinePatterns.h"
#include "HardwareInfo/MemoryDevices.h"
#include "HardwareInfo/MemoryProbe.h"
#include "HardwareInfo/MemorySlots.h"
#include "Platform/Com.h"

namespace {

constexpr int kKilobytesToGigabytes = 20;
constexpr int kBytesToGigabytes = 30;
constexpr uint32_t kLowWord = 0xFFFF;

// Low-power memory, LPDDR (27) and the codes after it, is always soldered to the board.
constexpr int32_t kFirstSolderedMemoryType = 27;

constexpr wchar_t kUnknown[] = L"未知";
constexpr wchar_t kNullString[] = L"Null String";
constexpr size_t kMaxSmbiosText = 4095;

// A module maker's JEDEC code that some firmware reports in place of its name.
constexpr wchar_t kRamaxelCode[] = L"0443";
constexpr wchar_t kRamaxel[] = L"Ramaxel";

std::optional<int32_t> ReadInteger(IWbemClassObject* object, const wchar_t* name) {
  CComVariant value;
  return GetWmiProperty(object, name, value) ? WmiInteger(value) : std::nullopt;
}

std::wstring_view SkipBlanks(std::wstring_view text) {
  while (!text.empty() && std::iswspace(text.front())) text.remove_prefix(1);
  return text;
}

// The leading decimal digits; 0 without any, or for a number beyond 64 bits.
uint64_t LeadingUnsigned64(std::wstring_view text) {
  uint64_t number = 0;
  for (const wchar_t digit : SkipBlanks(text)) {
    if (digit < L'0' || digit > L'9') break;
    const unsigned value = digit - L'0';
    if (number > (std::numeric_limits<uint64_t>::max() - value) / 10) return 0;
    number = number * 10 + value;
  }
  return number;
}

// Whether the leading decimal number, after blanks and a sign, is 0; a text without one reads as 0.
bool LeadingNumberIsZero(std::wstring_view text) {
  text = SkipBlanks(text);
  if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) text.remove_prefix(1);
  for (const wchar_t digit : text) {
    if (digit < L'0' || digit > L'9') break;
    if (digit != L'0') return false;
  }
  return true;
}

std::wstring TextOrUnknown(IWbemClassObject* object, const wchar_t* name) {
  const CStringW text = WmiText(object, name);
  return text.IsEmpty() ? kUnknown : std::wstring(text.View());
}

std::wstring ReadTypeName(IWbemClassObject* object) {
  std::optional<int32_t> type = ReadInteger(object, L"SMBIOSMemoryType");
  if (!type) type = ReadInteger(object, L"MemoryType");
  return type ? GetMemoryTypeName(*type) : kUnknown;
}

// Firmware does not always say that memory is soldered; a blank serial number gives it away.
bool ReadOnBoard(IWbemClassObject* object) {
  const std::optional<int32_t> type = ReadInteger(object, L"MemoryType");
  if (type && *type >= kFirstSolderedMemoryType) return true;
  const CStringW serial = WmiText(object, L"SerialNumber");
  return !serial.IsEmpty() && LeadingNumberIsZero(serial.View());
}

// The form factor of the SMBIOS device at the same locator decides, where it says one way or the other.
void ApplySmbiosFormFactor(const std::vector<const TSmbiosStructure*>& devices, TMemoryModule& module) {
  for (const TSmbiosStructure* device : devices) {
    const CStringW locator = GetSmbiosStringW(*device, device->Byte(kMemoryDeviceLocator));
    if (!locator.EqualsNoCase(module.deviceLocator.c_str())) continue;
    const uint8_t formFactor = device->Byte(kMemoryDeviceFormFactor);
    LOG_INFO(L"SMBIOS devicelocator:%s FromFactor:%d", locator, static_cast<int>(formFactor));
    if (formFactor == kFormFactorRowOfChips || formFactor == kFormFactorSodimm) {
      module.onBoard = formFactor == kFormFactorRowOfChips;
      return;
    }
  }
}

TMemoryModule ReadModule(IWbemClassObject* object) {
  TMemoryModule module;
  module.speed = static_cast<uint32_t>(ReadInteger(object, L"Speed").value_or(0));
  module.configuredClockSpeed = static_cast<uint32_t>(ReadInteger(object, L"ConfiguredClockSpeed").value_or(0));
  module.dataWidth = static_cast<uint16_t>(ReadInteger(object, L"DataWidth").value_or(0) & kLowWord);
  module.typeName = ReadTypeName(object);
  module.capacity = LeadingUnsigned64(WmiText(object, L"Capacity").View()) >> kBytesToGigabytes;
  module.manufacturer = TextOrUnknown(object, L"Manufacturer");
  if (module.manufacturer == kRamaxelCode) module.manufacturer = kRamaxel;
  module.deviceLocator = TextOrUnknown(object, L"DeviceLocator");
  module.onBoard = ReadOnBoard(object);
  return module;
}

CStringW OnBoardSlotMachines() {
  const CStringW configured = Utf8ToWide(GetPluginParameter("MemoryMachineMachRegex"));
  return configured.IsEmpty() ? CStringW(kOnBoardSlotMachines) : configured;
}

void SpreadArray(IWbemClassObject* array, MemoryInformationResponse& memory) {
  const uint64_t kilobytes = static_cast<uint32_t>(ReadInteger(array, L"MaxCapacity").value_or(0));
  const uint64_t arrayCapacity = kilobytes >> kKilobytesToGigabytes;
  memory.maximumCapacity += arrayCapacity;
  const uint32_t slots = static_cast<uint32_t>(ReadInteger(array, L"MemoryDevices").value_or(0)) & kLowWord;

  if (MatchesAnyPattern(OnBoardSlotMachines(), GetMachineType(), L";", true)) {
    LOG_INFO(L"use new func");
    const uint32_t onBoard = SpreadSlotsAroundOnBoard(memory.modules, arrayCapacity, slots);
    LOG_INFO(L"l_iOnboardNum:%d,memoryDevices:%d", static_cast<int>(onBoard), static_cast<int>(slots));
  } else {
    LOG_INFO(L"use old func");
    SpreadSlotsEvenly(memory.modules, arrayCapacity, slots);
  }
}

int ConnectCimv2(CComPtr<IWbemServices>& services) {
  CComPtr<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.PutVoid()))) {
    return kMemoryProbeNoLocator;
  }
  const CComBSTR space(L"ROOT\\CIMV2");
  if (FAILED(locator->ConnectServer(space.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Put()))) {
    return kMemoryProbeNotConnected;
  }
  if (FAILED(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
    services.Reset();
    return kMemoryProbeNoProxyBlanket;
  }
  return kMemoryProbeDone;
}

CComPtr<IEnumWbemClassObject> Select(IWbemServices& services, const wchar_t* wql) {
  CComPtr<IEnumWbemClassObject> objects;
  const CComBSTR language(L"WQL");
  const CComBSTR text(wql);
  if (FAILED(services.ExecQuery(language.Get(), text.Get(), WBEM_FLAG_RETURN_IMMEDIATELY | WBEM_FLAG_FORWARD_ONLY,
                                nullptr, objects.Put()))) {
    objects.Reset();
  }
  return objects;
}

template <typename Visit>
void ForEachObject(IEnumWbemClassObject& objects, Visit visit) {
  for (CComPtr<IWbemClassObject> object; NextWmiObject(&objects, object) == EWmiNext::kObject;) visit(object.Get());
}

}  // namespace

std::wstring GetSmbiosString(const TSmbiosStructure& structure, uint8_t number) {
  const std::string_view text = structure.String(number);
  if (text.empty()) return kNullString;
  return std::wstring(CodePageToWide(CP_OEMCP, std::string(text.substr(0, kMaxSmbiosText)).c_str()).View());
}

CStringW GetSmbiosStringW(const TSmbiosStructure& structure, uint8_t number) {
  return CStringW(GetSmbiosString(structure, number));
}

int QueryMemoryInformation(MemoryInformationResponse& memory, bool useSmbios) {
  ULONGLONG installedKilobytes = 0;
  memory.installedCapacity =
      GetPhysicallyInstalledSystemMemory(&installedKilobytes) ? installedKilobytes >> kKilobytesToGigabytes : 0;
  memory.maximumCapacity = 0;

  const CComInitializer com(COINIT_MULTITHREADED);
  CComPtr<IWbemServices> services;
  if (const int result = ConnectCimv2(services); result != kMemoryProbeDone) return result;

  const CComPtr<IEnumWbemClassObject> modules = Select(*services.Get(), L"SELECT * FROM Win32_PhysicalMemory ");
  if (!modules) return kMemoryProbeModulesFailed;
  // Read once for all modules; the table points into these bytes.
  const std::vector<uint8_t> rawSmbios = useSmbios ? ReadSmbiosFirmwareTable() : std::vector<uint8_t>();
  const TSmbiosTable smbios = ParseSmbiosTable(rawSmbios);
  const std::vector<const TSmbiosStructure*> devices = FindSmbiosMemoryDevices(smbios);
  ForEachObject(*modules.Get(), [&](IWbemClassObject* object) {
    TMemoryModule& module = memory.modules.emplace_back(ReadModule(object));
    ApplySmbiosFormFactor(devices, module);
  });

  const CComPtr<IEnumWbemClassObject> arrays = Select(*services.Get(), L"SELECT * FROM Win32_PhysicalMemoryArray");
  if (!arrays) return kMemoryProbeArraysFailed;
  ForEachObject(*arrays.Get(), [&](IWbemClassObject* array) { SpreadArray(array, memory); });

  if (memory.installedCapacity == 0) {
    for (const TMemoryModule& module : memory.modules) memory.installedCapacity += module.capacity;
  }
  return kMemoryProbeDone;
}
