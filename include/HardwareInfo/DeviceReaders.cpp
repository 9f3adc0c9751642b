#include <span>

#include "Common/system/Wmi.h"
#include "HardwareInfo/SystemResourceRetrieval.h"

namespace {

// What a generic Windows driver reports is replaced by the vendor of the PCI id.
struct TVendorText {
  const wchar_t* vendorCode;  // searched for in the PNP id, case-sensitive
  const wchar_t* name;
  const wchar_t* vendor;
};

constexpr TVendorText kVideoVendors[] = {
    {L"VEN_8086", L"Intel 显示适配器", L"Intel"},
    {L"VEN_1002", L"AMD/ATI 显示适配器", L"AMD/ATI"},
    {L"VEN_10DE", L"NVIDIA 显示适配器", L"NVIDIA"},
};

constexpr TVendorText kSoundVendors[] = {
    {L"VEN_1002", L"AMD 音频设备", L"AMD"},
    {L"VEN_10EC", L"瑞昱(Realtek) 音频设备", L"Realtek"},
    {L"VEN_8086", L"Intel 音频设备", L"Intel"},
    {L"VEN_14F1", L"Conexant 音频设备", L"Conexant"},
};

// Names that Windows' own display drivers give.
constexpr const wchar_t* kGenericVideoNames[] = {L"标准", L"兼容", L"基本"};

// Makers whose adapters are software, tunnels or radios, never a network card.
constexpr const wchar_t* kNotNetworkCardMakers[] = {L"Microsoft", L"WS", L"Bluetooth", L"Virtual", L"VMware, Inc."};
constexpr wchar_t kKeptVirtualMaker[] = L"Qualcomm Communications Inc.";

template <size_t Count>
const TVendorText* FindVendor(const TVendorText (&table)[Count], const CStringW& pnpDeviceId) {
  for (const TVendorText& row : table) {
    if (pnpDeviceId.Contains(row.vendorCode)) return &row;
  }
  return nullptr;
}

bool ContainsAny(const CStringW& text, std::span<const wchar_t* const> parts) {
  for (const wchar_t* part : parts) {
    if (text.Contains(part)) return true;
  }
  return false;
}

// Software and USB devices.
constexpr const wchar_t* kUnlistedSoundDevices[] = {L"ROOT", L"USB"};

bool ReadVideoController(IWbemClassObject* object, TResourceProperties& properties) {
  const CStringW pnpDeviceId = WmiText(object, L"PNPDeviceID");
  StoreProperty(properties, L"PNPDeviceID", pnpDeviceId);
  if (pnpDeviceId.Contains(L"ROOT")) return false;  // a software adapter

  CStringW name = WmiText(object, L"Name");
  if (ContainsAny(name, kGenericVideoNames)) {
    if (const TVendorText* const vendor = FindVendor(kVideoVendors, pnpDeviceId)) {
      StoreProperty(properties, L"Name", vendor->name);
      StoreProperty(properties, L"AdapterCompatibility", vendor->vendor);
    }
  } else {
    StoreProperty(properties, L"Name", name.TrimRight());
    StoreProperty(properties, L"AdapterCompatibility", WmiText(object, L"AdapterCompatibility"));
  }
  StoreProperty(properties, L"AdapterRAM", WmiNumberText(object, L"AdapterRAM"));
  StoreProperty(properties, L"DriverVersion", WmiText(object, L"DriverVersion"));
  StoreProperty(properties, L"DriverDate", WmiText(object, L"DriverDate"));
  StoreProperty(properties, L"CurrentHorizontalResolution", WmiNumberText(object, L"CurrentHorizontalResolution"));
  return true;
}

bool ReadSoundDevice(IWbemClassObject* object, TResourceProperties& properties) {
  const CStringW pnpDeviceId = WmiText(object, L"PNPDeviceID");
  if (ContainsAny(pnpDeviceId, kUnlistedSoundDevices)) return false;
  StoreProperty(properties, L"PNPDeviceID", pnpDeviceId);

  const TVendorText* const vendor =
      WmiText(object, L"Manufacturer").Contains(L"Microsoft") ? FindVendor(kSoundVendors, pnpDeviceId) : nullptr;
  StoreProperty(properties, L"Manufacturer", vendor ? CStringW(vendor->vendor) : WmiText(object, L"Manufacturer"));
  StoreProperty(properties, L"ProductName", vendor ? CStringW(vendor->name) : WmiText(object, L"ProductName"));
  return true;
}

bool IsNetworkCard(const std::optional<CStringW>& maker, bool physical) {
  if (!maker) return physical;
  for (const wchar_t* excluded : kNotNetworkCardMakers) {
    if (*maker == excluded) return false;
  }
  return physical || *maker == kKeptVirtualMaker;
}

bool ReadNetworkAdapter(IWbemClassObject* object, TResourceProperties& properties) {
  CComVariant mac;
  const bool macRead = GetWmiProperty(object, L"MACAddress", mac);
  if (macRead && mac.vt == VT_NULL) return false;  // no hardware address
  StoreProperty(properties, L"MACAddress", macRead ? WmiText(mac) : CStringW());
  StoreProperty(properties, L"PNPDeviceID", WmiText(object, L"PNPDeviceID"));

  CComVariant value;
  const bool physical = GetWmiProperty(object, L"PhysicalAdapter", value) && WmiFlag(value).value_or(false);
  std::optional<CStringW> maker;
  if (GetWmiProperty(object, L"Manufacturer", value)) maker = WmiText(value);
  if (!IsNetworkCard(maker, physical)) return false;

  StoreProperty(properties, L"Manufacturer", maker.value_or(CStringW()));
  StoreProperty(properties, L"ProductName", WmiText(object, L"ProductName"));
  CStringW enabled;
  if (GetWmiProperty(object, L"NetEnabled", value)) enabled = WmiFlag(value).value_or(false) ? L"Enable" : L"Disenable";
  StoreProperty(properties, L"NetEnabled", enabled);
  return true;
}

}  // namespace

CResourceIterator* CSystemResourceRetrieval::RetrieveVideoController() {
  return ReadEvery(VideoController_Resource, L"Win32_VideoController", ReadVideoController);
}

CResourceIterator* CSystemResourceRetrieval::RetrieveSoundDevice() {
  return ReadEvery(SoundDevice_Resource, L"Win32_SoundDevice", ReadSoundDevice);
}

CResourceIterator* CSystemResourceRetrieval::RetrieveNetworkInterface() {
  return ReadEvery(NetworkAdapter_Resource, L"Win32_NetworkAdapter", ReadNetworkAdapter);
}
