#include "plugin/report/CategoryReports.h"
#include "plugin/report/DiskTexts.h"
#include "plugin/report/HardwareReport.h"
#include "plugin/report/PropertyNumbers.h"

namespace {

constexpr double kBytesPerDecimalGigabyte = 1e9;
constexpr uint32_t kBytesPerKilobyte = 1024;

// Degrees Celsius outside [10, 99) are a sensor's error. 0, which stands for unknown, is shown as it is.
constexpr int kLowestDiskTemperature = 10;
constexpr int kFirstImpossibleDiskTemperature = 99;

CStringW BufferSizeText(const CStringW& bytes) {
  const int value = LeadingInteger(bytes);
  if (bytes.IsEmpty() || value == 0) return bytes;
  return FormatText(L"%u KB", static_cast<uint32_t>(value) / kBytesPerKilobyte);
}

CStringW RotationRateText(const CStringW& rate) {
  const int unit = rate.Find(L"RPM");
  return unit < 0 ? rate : rate.Left(unit) + L"转/分钟";
}

// "共 120 次，累计 3000 小时": the power cycles, when known, and the hours, when there are any.
CStringW PowerOnTimeText(const CStringW& hours, const CStringW& count) {
  if (hours.IsEmpty()) return hours;
  if (LeadingInteger(hours) <= 0) return {};
  const CStringW total = L"累计 " + hours + L" 小时";
  return count.IsEmpty() ? total : L"共 " + count + L" 次，" + total;
}

// NVMe drives answer as SCSI.
CStringW InterfaceText(const CStringW& interfaceType) { return interfaceType == L"SCSI" ? L"PCI-E" : interfaceType; }

}  // namespace

CStringW UsedRatioText(float used, float size) {
  if (size == 0) return {};
  return FormatText(L"%0.2f", used / size * 100.0f);
}

CStringW DiskTemperatureText(const CStringW& temperature) {
  const int degrees = LeadingInteger(temperature);
  const bool plausible =
      degrees == 0 || (degrees >= kLowestDiskTemperature && degrees < kFirstImpossibleDiskTemperature);
  return plausible ? temperature : CStringW();
}

std::unique_ptr<TDiskItem> MakeDiskItem(const CResourceIterator& disk, float usedBytes) {
  auto item = std::make_unique<TDiskItem>();
  TDiskItem& record = *item;
  record[TDiskItem::kModel] = {L"名称", disk.GetValue(L"Model")};

  const CStringW size = disk.GetValue(L"Size");
  const double bytes = LeadingNumber(size);
  const float shownSize = static_cast<float>(bytes * kGigabytesPerByte);
  record[TDiskItem::kSize] = {L"容量", FormatText(L"%0.0f GB", static_cast<float>(bytes / kBytesPerDecimalGigabyte))};
  record[TDiskItem::kSizeBytes] = {L"容量Byte", size};
  record[TDiskItem::kShownSize] = {L"系统显示容量", FormatText(L"%0.2f GB", shownSize)};
  record[TDiskItem::kShownSizeBytes] = {L"系统显示容量Byte", size};

  record[TDiskItem::kBufferSize] = {L"缓存", BufferSizeText(disk.GetValue(L"BufferSize"))};
  record[TDiskItem::kRotationRate] = {L"转速", RotationRateText(disk.GetValue(L"RotationRate"))};
  record[TDiskItem::kInterfaceType] = {L"接口类型", InterfaceText(disk.GetValue(L"InterfaceType"))};
  const CStringW transferMode = disk.GetValue(L"TransferMode");
  record[TDiskItem::kTransferRate] = {L"传输速度", transferMode.IsEmpty() ? transferMode : transferMode + L" MB/s"};
  record[TDiskItem::kPowerOnTime] = {L"已用时间",
                                     PowerOnTimeText(disk.GetValue(L"PowerOnHours"), disk.GetValue(L"PowerOnCount"))};
  record[TDiskItem::kSerialNumber] = {L"序列号", disk.GetValue(L"SerialNumber")};
  record.mediaType = LeadingInteger(disk.GetValue(L"DiskMediaType"));
  record[TDiskItem::kTemperature] = {L"温度", DiskTemperatureText(disk.GetValue(L"Temperature"))};

  const float usedSize = usedBytes * static_cast<float>(kGigabytesPerByte);
  record[TDiskItem::kUsedBytes] = {L"硬盘使用量Byte", FormatText(L"%0.0f", usedBytes)};
  record[TDiskItem::kUsedSize] = {L"硬盘使用量", FormatText(L"%0.2f GB", usedSize)};
  record[TDiskItem::kUsedRatio] = {L"使用率", UsedRatioText(usedSize, shownSize)};

  record.isSystemDisk = disk.GetValue(L"Main").Contains(L"true");
  return item;
}

void FillDiskItems(CResourceIterator* disks, CHardwareInfoResponse& response) {
  if (!disks) return;
  while (disks->MoveNext()) {
    if (!disks->GetValue(L"MediaType").Contains(L"Fixed")) continue;
    // A disk without an index counts as disk 0.
    const auto index = static_cast<uint32_t>(LeadingInteger(disks->GetValue(L"Index")));
    std::unique_ptr<TDiskItem> item = MakeDiskItem(*disks, GetDiskUsedBytes(index));
    if (item->isSystemDisk) {
      response.summary.disk = disks->GetValue(L"Model") + L" (" + (*item)[TDiskItem::kSize].value + L") ";
    }
    response.disks.push_back(std::move(item));
  }
}

void ReportDisks(CSystemResourceRetrieval& session, CHardwareInfoResponse& response) {
  FillDiskItems(session.RetrieveDiskDrive(), response);
}
