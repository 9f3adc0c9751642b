#include "plugin/report/CategoryReports.h"
#include "plugin/report/HardwareReport.h"

namespace {

// A monitor's audio function, which names the monitor.
constexpr wchar_t kMonitorMark[] = L"显示器";

}  // namespace

void FillSoundCardItems(CResourceIterator* devices, CHardwareInfoResponse& response) {
  if (!devices) return;
  while (devices->MoveNext()) {
    auto item = std::make_unique<TSoundCardItem>();
    TSoundCardItem& record = *item;
    record[TSoundCardItem::kMaker] = {L"品牌", devices->GetValue(L"Manufacturer")};
    record[TSoundCardItem::kHardwareId] = {L"硬件ID", ExtractVendorDeviceId(devices->GetValue(L"PNPDeviceID"))};
    record[TSoundCardItem::kName] = {L"名称", devices->GetValue(L"ProductName")};

    // The monitor's audio is left out where the machine has other sound devices to show.
    const CStringW text = record[TSoundCardItem::kMaker].value + L" " + record[TSoundCardItem::kName].value;
    if (text.Find(kMonitorMark) > 0 && devices->Size() > 1) continue;
    response.summary.soundCard = text;  // The last one's.
    response.soundCards.push_back(std::move(item));
  }
}

void ReportSoundCards(CSystemResourceRetrieval& session, CHardwareInfoResponse& response) {
  FillSoundCardItems(session.RetrieveSoundDevice(), response);
}
