#include "plugin/report/CategoryReports.h"
#include "plugin/report/DiskTexts.h"
#include "plugin/report/HardwareReport.h"
#include "plugin/report/PropertyNumbers.h"

void FillRealTimeState(CResourceIterator* disks, TDiskRealTimeInfo& state) {
  if (!disks) return;
  while (disks->MoveNext()) {
    if (disks->GetValue(L"Main").Contains(L"true") && disks->GetValue(L"MediaType").Contains(L"Fixed")) break;
  }
  // Past the end, every value is the empty text.
  if (const CStringW size = disks->GetValue(L"Size"); !size.IsEmpty()) {
    const float total = static_cast<float>(LeadingNumber(size) * kGigabytesPerByte);
    const auto index = static_cast<uint32_t>(LeadingInteger(disks->GetValue(L"Index")));
    const float used = GetDiskUsedBytes(index) * static_cast<float>(kGigabytesPerByte);
    state.totalSize = FormatText(L"%0.2f GB", total);
    state.usedSize = FormatText(L"%0.2f GB", used);
    state.usedRatio = UsedRatioText(used, total);
  }
  if (const CStringW hours = disks->GetValue(L"PowerOnHours"); !hours.IsEmpty()) {
    state.powerOnHours = LeadingInteger(hours) > 0 ? hours + L" 小时 (S.M.A.R.T.)" : CStringW();
  }
  state.temperature = DiskTemperatureText(disks->GetValue(L"Temperature"));
}

CRealTimeStateResponse* BuildRealTimeState() {
  auto response = std::make_unique<CRealTimeStateResponse>();
  CSystemResourceRetrieval session;
  session.Connect();
  FillRealTimeState(session.RetrieveDiskDrive(), response->disk);
  return response.release();
}
