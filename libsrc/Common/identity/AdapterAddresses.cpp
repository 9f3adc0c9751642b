#include "Common/identity/AdapterAddresses.h"

#include <winsock2.h>
#include <windows.h>

#include <iphlpapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "Common/system/CachedText.h"
#include "Platform/Handle.h"

namespace {

constexpr char kNetworkClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr ULONG kFirstAddressesSize = 15000;
constexpr int kMaxAddressesCalls = 3;
// The first characters of a device instance on a real bus; a virtual adapter's begins with ROOT.
constexpr const char* kPhysicalBuses[] = {"PCI", "USB"};

// Null when the adapters cannot be listed, memory for the list included.
std::optional<std::vector<TAdapter>> ListAdaptersInfo() {
  try {
    ULONG size = 0;
    const DWORD sizeResult = GetAdaptersInfo(nullptr, &size);
    if (sizeResult != ERROR_SUCCESS && sizeResult != ERROR_BUFFER_OVERFLOW) return std::nullopt;
    std::vector<uint8_t> buffer(std::max<ULONG>(size, sizeof(IP_ADAPTER_INFO)));
    size = static_cast<ULONG>(buffer.size());
    auto* const first = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (GetAdaptersInfo(first, &size) != ERROR_SUCCESS) return std::nullopt;

    std::vector<TAdapter> adapters;
    for (const IP_ADAPTER_INFO* adapter = first; adapter; adapter = adapter->Next) {
      // The identity reads six bytes whatever the length, as it always has; the array holds eight.
      adapters.push_back({adapter->AdapterName, adapter->Type, {adapter->Address, adapter->Address + 6}});
    }
    return adapters;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::vector<TAdapter> ListIpv4Adapters() {
  std::vector<TAdapter> adapters;
  try {
    ULONG size = kFirstAddressesSize;
    std::vector<uint8_t> buffer;
    DWORD result = ERROR_BUFFER_OVERFLOW;
    for (int call = 0; call < kMaxAddressesCalls && result == ERROR_BUFFER_OVERFLOW; ++call) {
      buffer.assign(size, 0);
      result = GetAdaptersAddresses(AF_INET, GAA_FLAG_INCLUDE_PREFIX, nullptr,
                                    reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS) return adapters;

    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next) {
      const ULONG length = std::min<ULONG>(adapter->PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
      adapters.push_back(
          {adapter->AdapterName, adapter->IfType, {adapter->PhysicalAddress, adapter->PhysicalAddress + length}});
    }
  } catch (const std::bad_alloc&) {
    std::fputs("Memory allocation failed for IP_ADAPTER_ADDRESSES struct\n", stdout);
    adapters.clear();
  }
  return adapters;
}

CStringW FormatFirstAddress(const TAdapter& adapter) {
  const std::vector<uint8_t>& bytes = adapter.address;
  return FormatText(L"%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
}

CStringW FormatPhysicalAddress(const TAdapter& adapter) {
  CStringW text;
  for (const uint8_t byte : adapter.address) text += FormatText(L"%02x", byte);
  return text;
}

}  // namespace

const TAdapter* ChooseFirstAdapter(std::span<const TAdapter> adapters) {
  const auto found = std::ranges::find_if(adapters, [](const TAdapter& adapter) {
    return adapter.type != MIB_IF_TYPE_OTHER && adapter.type != MIB_IF_TYPE_LOOPBACK;
  });
  return found != adapters.end() ? &*found : nullptr;
}

const TAdapter* ChoosePhysicalAdapter(std::span<const TAdapter> adapters,
                                      const std::function<bool(const std::string& name)>& isPhysical) {
  for (const uint32_t type : {IF_TYPE_IEEE80211, IF_TYPE_ETHERNET_CSMACD}) {
    const auto found = std::ranges::find_if(
        adapters, [&](const TAdapter& adapter) { return adapter.type == type && isPhysical(adapter.name); });
    if (found != adapters.end()) return &*found;
  }
  return nullptr;
}

bool GetMacAddress(CStringW& out) {
  static CCachedText cache;
  bool listed = true;
  const CStringW address = cache.Get([&listed] {
    const std::optional<std::vector<TAdapter>> adapters = ListAdaptersInfo();
    listed = adapters.has_value();
    const TAdapter* first = adapters ? ChooseFirstAdapter(*adapters) : nullptr;
    return first ? FormatFirstAddress(*first) : CStringW();
  });
  if (!listed) return false;
  if (!address.IsEmpty()) out = address;
  return true;
}

CStringW GetPhysicalAdapterMac() {
  const std::vector<TAdapter> adapters = ListIpv4Adapters();
  const TAdapter* chosen =
      ChoosePhysicalAdapter(adapters, [](const std::string& name) { return IsPhysicalAdapter(name.c_str()); });
  return chosen ? FormatPhysicalAddress(*chosen) : CStringW();
}

bool IsPhysicalAdapter(const char* name) {
  CKeyHandle network;
  if (!name || RegOpenKeyExA(HKEY_LOCAL_MACHINE, kNetworkClassKey, 0, KEY_READ, network.Put()) != ERROR_SUCCESS) {
    return false;
  }
  // A name that does not fit would open another adapter's key.
  char subkey[261];
  const int length = std::snprintf(subkey, sizeof(subkey), "%s\\Connection", name);
  if (length < 0 || static_cast<size_t>(length) >= sizeof(subkey)) return false;
  CKeyHandle connection;
  if (RegOpenKeyExA(network.Get(), subkey, 0, KEY_READ, connection.Put()) != ERROR_SUCCESS) return false;

  char instance[260] = {};
  DWORD type = 0;
  DWORD size = sizeof(instance) - 1;  // Room for the terminator that a stored string may lack.
  if (RegQueryValueExA(connection.Get(), "PnpInstanceID", nullptr, &type, reinterpret_cast<BYTE*>(instance), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  return std::ranges::any_of(kPhysicalBuses,
                             [&instance](const char* bus) { return std::strncmp(instance, bus, 3) == 0; });
}
