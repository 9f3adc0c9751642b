// Network adapters as the IP helper lists them. "adapters": [{"name": "{GUID}", "description": "…",
// "friendlyName": "Wi-Fi", "type": 71, "mac": "a4-c3-f0-12-34-56", "pnp": "PCI\\VEN_8086&…",
// "ip": "192.168.1.23"}]; "type" is the interface type (6 Ethernet, 71 IEEE 802.11, 24 loopback), and an
// adapter with "ipv4": false has IPv4 turned off.
#include <winsock2.h>
#include <windows.h>

#include <iphlpapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Common/text/Convert.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"

namespace {

struct TAdapter {
  std::string name, description, ip, mac;
  CStringW friendlyName, wideDescription;
  DWORD type;
  DWORD index;
  bool ipv4;
};

std::vector<TAdapter> Adapters() {
  std::vector<TAdapter> adapters;
  for (const CJsonView& adapter : sim::Machine()["adapters"].Elements()) {
    const std::string description = adapter["description"].Text().value_or("");
    adapters.push_back({adapter["name"].Text().value_or(""), description, adapter["ip"].Text().value_or(""),
                        sim::DecodeHex(adapter["mac"].Text().value_or(""), "mac"),
                        adapter["friendlyName"].WideText().value_or(Utf8ToWide(description)), Utf8ToWide(description),
                        static_cast<DWORD>(adapter["type"].Int().value_or(IF_TYPE_OTHER)),
                        static_cast<DWORD>(adapters.size() + 1), adapter["ipv4"].Bool().value_or(true)});
  }
  return adapters;
}

template <size_t Size>
void CopyText(char (&field)[Size], const std::string& text) {
  const size_t length = std::min(text.size(), Size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

ULONG WINAPI AnswerGetAdaptersInfo(IP_ADAPTER_INFO* buffer, ULONG* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  if (sim::Machine().Fails("GetAdaptersInfo")) return ERROR_NOT_SUPPORTED;
  const std::vector<TAdapter> adapters = Adapters();
  if (adapters.empty()) return ERROR_NO_DATA;
  const ULONG needed = static_cast<ULONG>(adapters.size()) * static_cast<ULONG>(sizeof(IP_ADAPTER_INFO));
  if (!buffer || *size < needed) {
    *size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(buffer, 0, needed);
  for (size_t index = 0; index < adapters.size(); ++index) {
    const TAdapter& adapter = adapters[index];
    IP_ADAPTER_INFO& record = buffer[index];
    record.Next = index + 1 < adapters.size() ? &buffer[index + 1] : nullptr;
    record.ComboIndex = record.Index = adapter.index;
    CopyText(record.AdapterName, adapter.name);
    CopyText(record.Description, adapter.description);
    record.AddressLength = static_cast<UINT>(std::min(adapter.mac.size(), sizeof(record.Address)));
    std::memcpy(record.Address, adapter.mac.data(), record.AddressLength);
    record.Type = adapter.type;
    CopyText(record.IpAddressList.IpAddress.String, adapter.ip.empty() ? "0.0.0.0" : adapter.ip);
    CopyText(record.IpAddressList.IpMask.String, adapter.ip.empty() ? "0.0.0.0" : "255.255.255.0");
  }
  return ERROR_SUCCESS;
}

// Lays out the records and the texts and addresses that they point to in one buffer, as Windows does.
class CLayout {
 public:
  explicit CLayout(BYTE* buffer) : m_buffer(buffer) {}

  template <typename T>
  T* Take(size_t size = sizeof(T)) {
    m_used = (m_used + 7) & ~size_t{7};
    T* const place = m_buffer ? reinterpret_cast<T*>(m_buffer + m_used) : nullptr;
    m_used += size;
    return place;
  }
  wchar_t* Wide(const CStringW& text) {
    wchar_t* const place = Take<wchar_t>((text.GetLength() + 1) * sizeof(wchar_t));
    if (place) std::memcpy(place, text.GetString(), (text.GetLength() + 1) * sizeof(wchar_t));
    return place;
  }
  char* Narrow(const std::string& text) {
    char* const place = Take<char>(text.size() + 1);
    if (place) std::memcpy(place, text.c_str(), text.size() + 1);
    return place;
  }
  size_t Used() const { return m_used; }

 private:
  BYTE* m_buffer;
  size_t m_used = 0;
};

// Sizes the list when the buffer is null, or fills it.
size_t LayOutAddresses(const std::vector<TAdapter>& adapters, BYTE* buffer) {
  CLayout layout(buffer);
  IP_ADAPTER_ADDRESSES* previous = nullptr;
  for (const TAdapter& adapter : adapters) {
    auto* const record = layout.Take<IP_ADAPTER_ADDRESSES>();
    if (record) {
      std::memset(record, 0, sizeof(*record));
      record->Length = sizeof(*record);
      record->IfIndex = adapter.index;
      record->IfType = adapter.type;
      record->OperStatus = IfOperStatusUp;
      record->Ipv4Enabled = adapter.ipv4;
      record->PhysicalAddressLength = static_cast<ULONG>(std::min(adapter.mac.size(), sizeof(record->PhysicalAddress)));
      std::memcpy(record->PhysicalAddress, adapter.mac.data(), record->PhysicalAddressLength);
      if (previous) previous->Next = record;
      previous = record;
    }
    char* const name = layout.Narrow(adapter.name);
    wchar_t* const friendlyName = layout.Wide(adapter.friendlyName);
    wchar_t* const description = layout.Wide(adapter.wideDescription);
    wchar_t* const suffix = layout.Wide(L"");
    if (record) {
      record->AdapterName = name;
      record->FriendlyName = friendlyName;
      record->Description = description;
      record->DnsSuffix = suffix;
    }
    unsigned parts[4];
    if (std::sscanf(adapter.ip.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) continue;
    auto* const unicast = layout.Take<IP_ADAPTER_UNICAST_ADDRESS>();
    auto* const address = layout.Take<sockaddr_in>();
    if (!record) continue;
    std::memset(unicast, 0, sizeof(*unicast));
    std::memset(address, 0, sizeof(*address));
    address->sin_family = AF_INET;
    for (int part = 0; part < 4; ++part)
      reinterpret_cast<BYTE*>(&address->sin_addr)[part] = static_cast<BYTE>(parts[part]);
    unicast->Length = sizeof(*unicast);
    unicast->Address = {reinterpret_cast<sockaddr*>(address), sizeof(*address)};
    unicast->OnLinkPrefixLength = 24;
    record->FirstUnicastAddress = unicast;
  }
  return layout.Used();
}

ULONG WINAPI AnswerGetAdaptersAddresses(ULONG family, ULONG flags, void* reserved, IP_ADAPTER_ADDRESSES* buffer,
                                        ULONG* size) {
  if (!size || reserved) return ERROR_INVALID_PARAMETER;
  if (family != AF_INET && family != AF_UNSPEC) {
    return SIM_REAL("iphlpapi.dll", GetAdaptersAddresses)(family, flags, reserved, buffer, size);
  }
  if (sim::Machine().Fails("GetAdaptersAddresses")) return ERROR_NOT_ENOUGH_MEMORY;
  std::vector<TAdapter> adapters = Adapters();
  if (family == AF_INET) std::erase_if(adapters, [](const TAdapter& adapter) { return !adapter.ipv4; });
  if (adapters.empty()) return ERROR_NO_DATA;
  const size_t needed = LayOutAddresses(adapters, nullptr);
  if (!buffer || *size < needed) {
    *size = static_cast<ULONG>(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  LayOutAddresses(adapters, reinterpret_cast<BYTE*>(buffer));
  return ERROR_SUCCESS;
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("iphlpapi.dll", GetAdaptersInfo),
    SIM_ANSWER("iphlpapi.dll", GetAdaptersAddresses),
};

}  // namespace

namespace sim {

std::span<const TAnswer> AdapterAnswers() { return kAnswers; }

}  // namespace sim
