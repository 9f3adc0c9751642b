#include <cstdint>

#include "Common/system/Logger.h"
#include "plugin/report/CategoryReports.h"
#include "plugin/report/HardwareReport.h"

namespace {

// Virtual adapters, whatever the case of their first letter.
constexpr wchar_t kVirtualMark[] = L"irtual";
constexpr const wchar_t* kWirelessMarks[] = {L"WLAN", L"WIRELESS"};
// The reader's text for an adapter that is enabled.
constexpr wchar_t kEnabled[] = L"Enable";
// The longest PNP device id that the report looks at.
constexpr int kLongestDeviceId = 259;

// The name alone when it already says who made it.
CStringW WithMaker(const CStringW& maker, const CStringW& name) {
  return name.Contains(maker) ? name : maker + L" " + name;
}

bool IsWireless(const CStringW& upperName) {
  for (const wchar_t* mark : kWirelessMarks) {
    if (upperName.Contains(mark)) return true;
  }
  return false;
}

}  // namespace

void FillNetCardItems(CResourceIterator* adapters, CHardwareInfoResponse& response) {
  LOG_INFO(L"Netcard RetrieveNetworkInterface point 0x%X",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(adapters)));
  if (!adapters) return;

  // The summary names a connected adapter, else the last wireless one, else the first wired one.
  CStringW wireless, wired;
  while (adapters->MoveNext()) {
    const CStringW name = adapters->GetValue(L"ProductName");
    if (name.Contains(kVirtualMark)) continue;

    auto item = std::make_unique<TNetCardItem>();
    TNetCardItem& record = *item;
    record[TNetCardItem::kName] = {L"名称", name};
    LOG_INFO(L"Netcard NetWorkName is %s", name);
    const CStringW maker = adapters->GetValue(L"Manufacturer");
    record[TNetCardItem::kMaker] = {L"品牌", maker};
    LOG_INFO(L"Netcard Manufacturer is %s", maker);

    CStringW upperName = name;
    upperName.MakeUpper();
    const CStringW text = WithMaker(maker, upperName);
    if (IsWireless(upperName)) {
      wireless = text;
    } else if (wired.IsEmpty()) {
      wired = text;
    }

    record[TNetCardItem::kMacAddress] = {L"物理地址", adapters->GetValue(L"MACAddress")};
    record[TNetCardItem::kHardwareId] = {
        L"硬件ID", ExtractVendorDeviceId(adapters->GetValue(L"PNPDeviceID").Left(kLongestDeviceId))};
    const bool connected = adapters->GetValue(L"NetEnabled") == kEnabled;
    record[TNetCardItem::kConnection] = {L"是否连接",
                                         connected ? TNetCardItem::kConnected : TNetCardItem::kDisconnected};
    if (connected && response.summary.netCard.IsEmpty()) response.summary.netCard = WithMaker(maker, name);
    response.netCards.push_back(std::move(item));
  }
  if (response.summary.netCard.IsEmpty()) response.summary.netCard = wireless.IsEmpty() ? wired : wireless;
}

void ReportNetCards(CSystemResourceRetrieval& session, CHardwareInfoResponse& response) {
  FillNetCardItems(session.RetrieveNetworkInterface(), response);
}
