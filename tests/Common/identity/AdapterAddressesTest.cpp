#include <winsock2.h>
#include <windows.h>

#include <iphlpapi.h>

#include <regex>
#include <set>

#include <gmock/gmock.h>

#include "Common/identity/AdapterAddresses.h"
#include "Common/text/Convert.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::IsEmpty;
using testing::IsSubsetOf;
using testing::Not;

constexpr wchar_t kNetworkClassKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

CStringW ConnectionKey(const std::string& adapterName) {
  return CStringW(kNetworkClassKey) + L"\\" + AnsiToWide(adapterName) + L"\\Connection";
}

// Wine's registry knows no bus of its adapters; each test says where its adapters are, and takes it back.
class CAdapterBuses {
 public:
  CAdapterBuses(const CAdapterBuses&) = delete;
  CAdapterBuses() = default;
  ~CAdapterBuses() {
    for (const std::string& name : m_names) RegDeleteTreeW(HKEY_LOCAL_MACHINE, ConnectionKey(name));
  }
  void Set(const std::string& name, const wchar_t* instance) {
    m_names.insert(name);
    PutRegistryText(HKEY_LOCAL_MACHINE, ConnectionKey(name), L"PnpInstanceID", instance);
  }

 private:
  std::set<std::string> m_names;
};

// The host's own interfaces, as Linux tells them to the drive Z:.
std::set<std::string> HostAddresses() {
  std::set<std::string> addresses;
  WIN32_FIND_DATAW found;
  const CFindHandle find(FindFirstFileW(L"Z:\\sys\\class\\net\\*", &found));
  for (bool more = bool(find); more; more = FindNextFileW(find.Get(), &found)) {
    if (found.cFileName[0] == L'.') continue;
    std::string address = GetFile(CStringW(L"Z:\\sys\\class\\net\\") + found.cFileName + L"\\address");
    address.erase(address.find_last_not_of('\n') + 1);
    std::erase(address, ':');
    if (address != "000000000000") addresses.insert(address);
  }
  return addresses;
}

std::string Simplified(CStringW address) {
  address.Remove(L'-');
  return WideToUtf8(address.MakeLower());
}

// The IPv4 adapters as Wine's IP helper lists them.
std::vector<TAdapter> ListAdapters() {
  ULONG size = 64 * 1024;
  std::vector<uint8_t> buffer(size);
  EXPECT_EQ(GetAdaptersAddresses(AF_INET, 0, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size),
            ERROR_SUCCESS);
  std::vector<TAdapter> adapters;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    adapters.push_back({adapter->AdapterName,
                        adapter->IfType,
                        {adapter->PhysicalAddress, adapter->PhysicalAddress + adapter->PhysicalAddressLength}});
  }
  return adapters;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (const uint8_t byte : bytes) text += WideToUtf8(FormatText(L"%02x", byte));
  return text;
}

TEST(AdapterAddresses, ChoosesTheFirstAdapterThatIsNeitherOtherNorLoopback) {
  const std::vector<TAdapter> adapters = {{"other", MIB_IF_TYPE_OTHER, {1}},
                                          {"loop", MIB_IF_TYPE_LOOPBACK, {2}},
                                          {"wifi", IF_TYPE_IEEE80211, {3}},
                                          {"wired", MIB_IF_TYPE_ETHERNET, {4}}};
  EXPECT_EQ(ChooseFirstAdapter(adapters)->name, "wifi");
  EXPECT_EQ(ChooseFirstAdapter(std::span(adapters).first(2)), nullptr);
}

TEST(AdapterAddresses, APhysicalWifiAdapterWinsOverEthernetAndAVirtualOneNever) {
  const std::vector<TAdapter> adapters = {{"virtual wifi", IF_TYPE_IEEE80211, {}},
                                          {"pci wired", IF_TYPE_ETHERNET_CSMACD, {}},
                                          {"usb wifi", IF_TYPE_IEEE80211, {}},
                                          {"pci loop", IF_TYPE_SOFTWARE_LOOPBACK, {}}};
  const auto isPhysical = [](const std::string& name) { return !name.starts_with("virtual"); };
  EXPECT_EQ(ChoosePhysicalAdapter(adapters, isPhysical)->name, "usb wifi");
  EXPECT_EQ(ChoosePhysicalAdapter(std::span(adapters).first(2), isPhysical)->name, "pci wired");
  EXPECT_EQ(ChoosePhysicalAdapter(std::span(adapters).first(1), isPhysical), nullptr);
}

TEST(AdapterAddresses, IsPhysicalOnlyOnAPciOrUsbBus) {
  CAdapterBuses buses;
  const struct {
    const char* name;
    const wchar_t* instance;
    bool physical;
  } cases[] = {
      {"{A1}", L"PCI\\VEN_8086&DEV_15BC\\3&11583659&0&FE", true},
      {"{A2}", L"USB\\VID_0BDA&PID_8179\\00E04C0001", true},
      {"{A3}", L"ROOT\\NET\\0000", false},
      {"{A4}", L"pci\\ven_8086", false},  // As written.
      {"{A5}", nullptr, false},
  };
  for (const auto& [name, instance, physical] : cases) {
    if (instance) buses.Set(name, instance);
    EXPECT_EQ(IsPhysicalAdapter(name), physical) << name;
  }
  EXPECT_FALSE(IsPhysicalAdapter(nullptr));
  // Too long for the key name, and not cut.
  buses.Set("{A1}" + std::string(250, 'x'), L"PCI\\VEN_8086");
  EXPECT_FALSE(IsPhysicalAdapter(("{A1}" + std::string(250, 'x')).c_str()));
}

TEST(AdapterAddresses, TheFirstAdapterIsOneOfTheHostsAndStaysKnown) {
  CStringW first;
  ASSERT_TRUE(GetMacAddress(first));
  EXPECT_TRUE(std::regex_match(WideToUtf8(first), std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}")));
  EXPECT_THAT(std::set{Simplified(first)}, IsSubsetOf(HostAddresses()));

  CStringW again = L"replaced";
  EXPECT_TRUE(GetMacAddress(again));
  EXPECT_EQ(again, first);
}

TEST(AdapterAddresses, ThePhysicalAdapterIsTheOneOnABus) {
  const std::vector<TAdapter> adapters = ListAdapters();
  std::vector<const TAdapter*> ethernet;
  for (const TAdapter& adapter : adapters) {
    if (adapter.type == IF_TYPE_ETHERNET_CSMACD) ethernet.push_back(&adapter);
  }
  ASSERT_THAT(ethernet, Not(IsEmpty())) << "Wine lists the host's interfaces";
  EXPECT_EQ(GetPhysicalAdapterMac(), L"") << "no bus is known";

  CAdapterBuses buses;
  for (const TAdapter* adapter : ethernet) buses.Set(adapter->name, L"ROOT\\NET\\0000");
  EXPECT_EQ(GetPhysicalAdapterMac(), L"");

  const TAdapter& chosen = *ethernet.back();
  buses.Set(chosen.name, L"PCI\\VEN_1AF4&DEV_1000\\3&267A616A&0&18");
  const std::string address = WideToUtf8(GetPhysicalAdapterMac());
  EXPECT_EQ(address, Hex(chosen.address));
  EXPECT_THAT(std::set{address}, IsSubsetOf(HostAddresses()));
}

}  // namespace
