#include <gmock/gmock.h>

#include "plugin/report/CategoryReports.h"
#include "tests/plugin/report/Devices.h"

namespace {

const TDevice kWired = {{L"ProductName", L"Realtek PCIe GbE Family Controller"},
                        {L"Manufacturer", L"Realtek"},
                        {L"MACAddress", L"88:AE:DD:0A:1B:2C"},
                        {L"PNPDeviceID", L"PCI\\VEN_10EC&DEV_8168&SUBSYS_314017AA&REV_15\\01000000684CE00000"},
                        {L"NetEnabled", L"Disenable"}};
const TDevice kWireless = {{L"ProductName", L"Intel(R) Wireless-AC 9560 160MHz"},
                           {L"Manufacturer", L"Intel Corporation"},
                           {L"MACAddress", L"A4:C3:F0:12:34:56"},
                           {L"PNPDeviceID", L"PCI\\VEN_8086&DEV_9DF0&SUBSYS_00348086&REV_30\\3&11583659&0&A3"},
                           {L"NetEnabled", L""}};

TDevice Connected(TDevice device) {
  for (auto& [name, value] : device) {
    if (std::wstring_view(name) == L"NetEnabled") value = L"Enable";
  }
  return device;
}

TEST(NetCardReport, KeepsEveryPairAtItsPosition) {
  CHardwareInfoResponse response;
  FillNetCardItems(MakeCursor({Connected(kWired)}).get(), response);
  ASSERT_EQ(response.netCards.size(), 1u);
  EXPECT_EQ(PairsOf(*response.netCards[0]), (TPairs{{L"名称", L"Realtek PCIe GbE Family Controller"},
                                                    {L"品牌", L"Realtek"},
                                                    {L"物理地址", L"88:AE:DD:0A:1B:2C"},
                                                    {L"是否连接", L"已连接"},
                                                    {L"硬件ID", L"VEN_10EC&DEV_8168"},
                                                    {L"", L""}}));
}

TEST(NetCardReport, SummarisesAConnectedAdapterElseTheLastWirelessElseTheFirstWired) {
  const TDevice secondWired = {{L"ProductName", L"USB Ethernet"}, {L"Manufacturer", L"ASIX"}};
  const TDevice otherWireless = {{L"ProductName", L"Wi-Fi WLAN Card"}, {L"Manufacturer", L"Qualcomm"}};
  struct {
    std::vector<TDevice> adapters;
    const wchar_t* summary;
  } const cases[] = {
      // Neither connected: the wireless one, upper-cased, with its maker ahead of it.
      {{kWired, kWireless}, L"Intel Corporation INTEL(R) WIRELESS-AC 9560 160MHZ"},
      {{kWireless, kWired, otherWireless}, L"Qualcomm WI-FI WLAN CARD"},
      // The upper-cased name contains the maker only when the maker is written in capitals.
      {{kWired, secondWired}, L"Realtek REALTEK PCIE GBE FAMILY CONTROLLER"},
      // A connected one: its name as read, which already holds the maker.
      {{kWireless, Connected(kWired)}, L"Realtek PCIe GbE Family Controller"},
      {{Connected(kWireless), Connected(kWired)}, L"Intel Corporation Intel(R) Wireless-AC 9560 160MHz"},
      {{}, L""},
  };
  for (const auto& test : cases) {
    CHardwareInfoResponse response;
    FillNetCardItems(MakeCursor(test.adapters).get(), response);
    EXPECT_EQ(response.summary.netCard, test.summary);
    EXPECT_EQ(response.netCards.size(), test.adapters.size());
  }
}

TEST(NetCardReport, SkipsVirtualAdaptersAndCountsOnlyEnableAsConnected) {
  const std::vector<TDevice> adapters = {
      {{L"ProductName", L"Hyper-V Virtual Ethernet Adapter"}, {L"Manufacturer", L"Microsoft"}},
      {{L"ProductName", L"VirtualBox Host-Only Ethernet Adapter"}, {L"NetEnabled", L"Enable"}},
      {{L"ProductName", L"VIRTUAL LAN"}, {L"Manufacturer", L"Cisco"}, {L"NetEnabled", L"enable"}},
      kWired,
  };
  CHardwareInfoResponse response;
  FillNetCardItems(MakeCursor(adapters).get(), response);
  ASSERT_EQ(response.netCards.size(), 2u);  // "irtual" is searched for, so capitals are not skipped.
  EXPECT_EQ(PairOf((*response.netCards[0])[TNetCardItem::kConnection]), (TPair{L"是否连接", L"未连接"}));
  EXPECT_EQ((*response.netCards[0])[TNetCardItem::kHardwareId].value, L"");
  EXPECT_EQ((*response.netCards[1])[TNetCardItem::kConnection].value, L"未连接");
  EXPECT_EQ(response.summary.netCard, L"Cisco VIRTUAL LAN");  // The first wired one.
}

TEST(NetCardReport, AddsNothingWithoutACursor) {
  CHardwareInfoResponse response;
  FillNetCardItems(nullptr, response);
  EXPECT_TRUE(response.netCards.empty());
  EXPECT_EQ(response.summary.netCard, L"");
}

}  // namespace
