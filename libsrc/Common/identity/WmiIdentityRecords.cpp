#include "Common/identity/WmiIdentityRecords.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "Common/identity/ServiceStarter.h"
#include "Common/system/CriticalSection.h"
#include "Common/system/Wmi.h"
#include "Common/text/Convert.h"
#include "Platform/Com.h"

namespace {

enum class EValueKind { kText, kNumber, kBoolean, kReal };

struct TFieldRule {
  const wchar_t* property;
  EValueKind kind;
  size_t offset;
  size_t size;
};

#define RECORD_FIELD(Record, member) offsetof(Record, member), sizeof(Record::member)

using enum EValueKind;

constexpr TFieldRule kProductFields[] = {
    {L"Caption", kText, RECORD_FIELD(TComputerSystemProduct, caption)},
    {L"Description", kText, RECORD_FIELD(TComputerSystemProduct, description)},
    {L"IdentifyingNumber", kText, RECORD_FIELD(TComputerSystemProduct, identifyingNumber)},
    {L"Name", kText, RECORD_FIELD(TComputerSystemProduct, name)},
    {L"SKUNumber", kText, RECORD_FIELD(TComputerSystemProduct, skuNumber)},
    {L"UUID", kText, RECORD_FIELD(TComputerSystemProduct, uuid)},
    {L"Vendor", kText, RECORD_FIELD(TComputerSystemProduct, vendor)},
    {L"Version", kText, RECORD_FIELD(TComputerSystemProduct, version)},
};

constexpr TFieldRule kBiosFields[] = {
    {L"BiosCharacteristics", kNumber, RECORD_FIELD(TBiosInfo, biosCharacteristics)},
    {L"BIOSVersion", kText, RECORD_FIELD(TBiosInfo, biosVersion)},
    {L"BuildNumber", kText, RECORD_FIELD(TBiosInfo, buildNumber)},
    {L"Caption", kText, RECORD_FIELD(TBiosInfo, caption)},
    {L"CodeSet", kText, RECORD_FIELD(TBiosInfo, codeSet)},
    {L"CurrentLanguage", kText, RECORD_FIELD(TBiosInfo, currentLanguage)},
    {L"Description", kText, RECORD_FIELD(TBiosInfo, description)},
    {L"IdentificationCode", kText, RECORD_FIELD(TBiosInfo, identificationCode)},
    {L"InstallableLanguages", kNumber, RECORD_FIELD(TBiosInfo, installableLanguages)},
    {L"LanguageEdition", kText, RECORD_FIELD(TBiosInfo, languageEdition)},
    {L"ListOfLanguages", kText, RECORD_FIELD(TBiosInfo, listOfLanguages)},
    {L"Manufacturer", kText, RECORD_FIELD(TBiosInfo, manufacturer)},
    {L"Name", kText, RECORD_FIELD(TBiosInfo, name)},
    {L"OtherTargetOS", kText, RECORD_FIELD(TBiosInfo, otherTargetOs)},
    {L"PrimaryBIOS", kBoolean, RECORD_FIELD(TBiosInfo, primaryBios)},
    {L"ReleaseDate", kText, RECORD_FIELD(TBiosInfo, releaseDate)},
    {L"SerialNumber", kText, RECORD_FIELD(TBiosInfo, serialNumber)},
    {L"SMBIOSBIOSVersion", kText, RECORD_FIELD(TBiosInfo, smbiosBiosVersion)},
    {L"SMBIOSMajorVersion", kNumber, RECORD_FIELD(TBiosInfo, smbiosMajorVersion)},
    {L"SMBIOSMinorVersion", kNumber, RECORD_FIELD(TBiosInfo, smbiosMinorVersion)},
    {L"SMBIOSPresent", kBoolean, RECORD_FIELD(TBiosInfo, smbiosPresent)},
    {L"SoftwareElementID", kText, RECORD_FIELD(TBiosInfo, softwareElementId)},
    {L"SoftwareElementState", kNumber, RECORD_FIELD(TBiosInfo, softwareElementState)},
    {L"Status", kText, RECORD_FIELD(TBiosInfo, status)},
    {L"TargetOperatingSystem", kNumber, RECORD_FIELD(TBiosInfo, targetOperatingSystem)},
    {L"Version", kText, RECORD_FIELD(TBiosInfo, version)},
};

constexpr TFieldRule kBaseBoardFields[] = {
    {L"Caption", kText, RECORD_FIELD(TBaseBoardInfo, caption)},
    {L"ConfigOptions", kText, RECORD_FIELD(TBaseBoardInfo, configOptions)},
    {L"CreationClassName", kText, RECORD_FIELD(TBaseBoardInfo, creationClassName)},
    {L"Depth", kReal, RECORD_FIELD(TBaseBoardInfo, depth)},
    {L"Description", kText, RECORD_FIELD(TBaseBoardInfo, description)},
    {L"Height", kReal, RECORD_FIELD(TBaseBoardInfo, height)},
    {L"HostingBoard", kBoolean, RECORD_FIELD(TBaseBoardInfo, hostingBoard)},
    {L"HotSwappable", kBoolean, RECORD_FIELD(TBaseBoardInfo, hotSwappable)},
    {L"InstallDate", kText, RECORD_FIELD(TBaseBoardInfo, installDate)},
    {L"Manufacturer", kText, RECORD_FIELD(TBaseBoardInfo, manufacturer)},
    {L"Model", kText, RECORD_FIELD(TBaseBoardInfo, model)},
    {L"Name", kText, RECORD_FIELD(TBaseBoardInfo, name)},
    {L"OtherIdentifyingInfo", kText, RECORD_FIELD(TBaseBoardInfo, otherIdentifyingInfo)},
    {L"PartNumber", kText, RECORD_FIELD(TBaseBoardInfo, partNumber)},
    {L"PoweredOn", kBoolean, RECORD_FIELD(TBaseBoardInfo, poweredOn)},
    {L"Product", kText, RECORD_FIELD(TBaseBoardInfo, product)},
    {L"Removable", kBoolean, RECORD_FIELD(TBaseBoardInfo, removable)},
    {L"Replaceable", kBoolean, RECORD_FIELD(TBaseBoardInfo, replaceable)},
    {L"RequirementsDescription", kText, RECORD_FIELD(TBaseBoardInfo, requirementsDescription)},
    {L"RequiresDaughterBoard", kBoolean, RECORD_FIELD(TBaseBoardInfo, requiresDaughterBoard)},
    {L"SerialNumber", kText, RECORD_FIELD(TBaseBoardInfo, serialNumber)},
    {L"SKU", kText, RECORD_FIELD(TBaseBoardInfo, sku)},
    {L"SlotLayout", kText, RECORD_FIELD(TBaseBoardInfo, slotLayout)},
    {L"SpecialRequirements", kBoolean, RECORD_FIELD(TBaseBoardInfo, specialRequirements)},
    {L"Status", kText, RECORD_FIELD(TBaseBoardInfo, status)},
    {L"Tag", kText, RECORD_FIELD(TBaseBoardInfo, tag)},
    {L"Version", kText, RECORD_FIELD(TBaseBoardInfo, version)},
    {L"Weight", kReal, RECORD_FIELD(TBaseBoardInfo, weight)},
    {L"Width", kReal, RECORD_FIELD(TBaseBoardInfo, width)},
};

#undef RECORD_FIELD

// The services that WMI needs, in the order they are started.
constexpr const wchar_t* kWmiServices[] = {L"RpcSs", L"RpcLocator", L"wmiApSrv"};

template <typename T>
void StoreBits(std::span<std::byte> field, T value) {
  static_assert(sizeof(T) == 4);
  std::memcpy(field.data(), &value, sizeof value);
}

void StoreValue(const VARIANT& value, EValueKind kind, std::span<std::byte> field) {
  switch (kind) {
    case kText: {
      // An empty text is a text too: a later instance's empty value replaces an earlier one's.
      if ((value.vt & VT_TYPEMASK) != VT_BSTR) return;
      const auto ansi = WideToAnsi(WmiText(value));
      if (ansi.size() >= field.size()) return;
      std::ranges::fill(field, std::byte{});
      std::memcpy(field.data(), ansi.data(), ansi.size());
      return;
    }
    case kNumber:
      if (const auto number = WmiInteger(value)) StoreBits(field, *number);
      return;
    case kBoolean:
      if (const auto flag = WmiFlag(value)) StoreBits(field, *flag ? int32_t{-1} : int32_t{0});
      return;
    case kReal:
      if (value.vt == VT_R4) StoreBits(field, value.fltVal);
      return;
  }
}

void StoreObject(IWbemClassObject* object, std::span<const TFieldRule> rules, std::span<std::byte> record) {
  for (const auto& rule : rules) {
    CComVariant value;
    if (!GetWmiProperty(object, rule.property, value) || value.vt == VT_EMPTY || value.vt == VT_NULL) continue;
    StoreValue(value, rule.kind, record.subspan(rule.offset, rule.size));
  }
}

int RunQuery(const wchar_t* query, std::span<const TFieldRule> rules, std::span<std::byte> record) {
  for (const auto* service : kWmiServices) StartServiceIfStopped(service);

  const CComInitializer com(COINIT_APARTMENTTHREADED);
  if (!com.IsUsable()) return 0;
  const TWmiConnectOptions options{.authenticationLevel = RPC_C_AUTHN_LEVEL_PKT,
                                   .connectFlags = WBEM_FLAG_CONNECT_USE_MAX_WAIT,
                                   .locator = &kWbemAdministrativeLocator};
  CWmiConnection wmi;
  // The second name has always been this reader's fallback; it is kept as it was.
  if (!wmi.Connect(L"ROOT\\CIMV2", options) && !wmi.Connect(L"ROOT\\CIMV", options)) return 0;
  const auto objects = wmi.Query(query);
  if (!objects) return 0;

  // Several instances overwrite one another: the last one wins.
  CComPtr<IWbemClassObject> object;
  while (NextWmiObject(objects.Get(), object) == EWmiNext::kObject) StoreObject(object.Get(), rules, record);
  return 1;
}

template <typename Record>
struct TCachedRecord {
  CCriticalSection lock;
  Record record{};
};

template <typename Record>
TCachedRecord<Record>& Cache() {
  static TCachedRecord<Record> cache;
  return cache;
}

template <typename Record>
int Query(const wchar_t* query, std::span<const TFieldRule> rules) {
  auto& cache = Cache<Record>();
  const CScopedLock lock(cache.lock);
  return RunQuery(query, rules, std::as_writable_bytes(std::span(&cache.record, 1)));
}

template <typename Record>
Record Read(int (*query)(), int& result) {
  auto& cache = Cache<Record>();
  const CScopedLock lock(cache.lock);
  const auto bytes = std::as_bytes(std::span(&cache.record, 1));
  const bool unread = std::ranges::all_of(bytes, [](std::byte b) { return b == std::byte{}; });
  result = unread ? query() : 1;
  return cache.record;
}

}  // namespace

int QueryComputerSystemProduct() {
  return Query<TComputerSystemProduct>(L"SELECT * FROM Win32_ComputerSystemProduct", kProductFields);
}

int QueryBiosInfo() { return Query<TBiosInfo>(L"SELECT * FROM Win32_BIOS", kBiosFields); }

int QueryBaseBoardInfo() { return Query<TBaseBoardInfo>(L"SELECT * FROM Win32_BaseBoard", kBaseBoardFields); }

TComputerSystemProduct ReadComputerSystemProduct(int& result) {
  return Read<TComputerSystemProduct>(QueryComputerSystemProduct, result);
}

TBiosInfo ReadBiosInfo(int& result) { return Read<TBiosInfo>(QueryBiosInfo, result); }

TBaseBoardInfo ReadBaseBoardInfo(int& result) { return Read<TBaseBoardInfo>(QueryBaseBoardInfo, result); }
