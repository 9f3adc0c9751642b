#include <memory>

#include "Common/hardware/AMDAdapterHelper.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "HardwareInfo/DeviceReaders.h"
#include "plugin/report/CategoryReports.h"
#include "plugin/report/DisplayMemory.h"
#include "plugin/report/HardwareReport.h"

namespace {

constexpr uint64_t kBytesPerMegabyte = uint64_t{1} << 20;
constexpr wchar_t kUnnamedAdapter[] = L"显卡";

struct TVideoMemory {
  uint64_t megabytes = 0;
  CStringW text;  // As the summary shows it; empty when unknown.
};

void SetMemoryPairs(TDisplayItem& item, const CStringW& text, const CStringW& bytes) {
  item[TDisplayItem::kMemorySize] = {L"显存大小", text};
  item[TDisplayItem::kMemoryBytes] = {L"显存字节大小", bytes};
}

void SetMemory(TDisplayItem& item, uint64_t bytes, TVideoMemory& memory) {
  memory.megabytes = bytes / kBytesPerMegabyte;
  memory.text = FormatText(L"%I64u MB", memory.megabytes);
  SetMemoryPairs(item, memory.text, FormatText(L"%I64u", bytes));
}

// WMI's figure is a 32-bit unsigned number that arrives as a signed one: 3 GB reads as -1073741824.
void SetMemoryFromWmi(TDisplayItem& item, const CStringW& adapterRam, TVideoMemory& memory) {
  if (adapterRam.IsEmpty()) {
    item[TDisplayItem::kMemoryBytes] = {L"显存字节大小", adapterRam};
    return;
  }
  const auto bytes = static_cast<uint32_t>(_wtoi64(adapterRam));
  item[TDisplayItem::kMemoryBytes] = {L"显存字节大小", FormatText(L"%u", bytes)};
  // In single precision, as receivers have always been shown it.
  const float megabytes = static_cast<float>(bytes) / static_cast<float>(kBytesPerMegabyte);
  if (megabytes > 0) {
    memory.text = FormatText(L"%0.0f MB", static_cast<double>(megabytes));
    item[TDisplayItem::kMemorySize] = {L"显存大小", memory.text};
  }
}

// Asks the best source for the adapter's vendor first, then the helper program, then WMI.
TVideoMemory FindVideoMemory(const CResourceIterator& adapter, const CStringW& name, const CStringW& vendorDeviceId,
                             TDisplayItem& item) {
  TVideoMemory memory;
  const CStringW pnpDeviceId = adapter.GetValue(L"PNPDeviceID");
  const CStringW lower = CStringW(name).MakeLower();
  if (lower.Contains(L"nvidia")) {
    if (const int megabytes = QuerySiblingGpuMemory(); megabytes > 0)
      SetMemory(item, megabytes * kBytesPerMegabyte, memory);
  } else if (lower.Contains(L"amd")) {
    LOG_INFO(L"get amd adapter memsize,adapter name:%s,pnpid:%s", lower, pnpDeviceId);
    const uint64_t bytes = CAMDAdapterHelper::Instance().GetAdapterMemorySize(WideToUtf8(pnpDeviceId));
    if (bytes >= kBytesPerMegabyte) SetMemory(item, bytes, memory);
    LOG_INFO(L"get amd adapter memsize end,size %s", memory.text);
  }
  if (memory.megabytes == 0) {
    LOG_INFO(L"startgetinfo from dx");
    if (const uint64_t bytes = QueryGpuMemoryFromHelper(vendorDeviceId)) SetMemory(item, bytes, memory);
  }
  if (memory.megabytes == 0) SetMemoryFromWmi(item, adapter.GetValue(L"AdapterRAM"), memory);
  return memory;
}

void AddToSummary(CStringW& summary, const CStringW& name, const TVideoMemory& memory) {
  const CStringW piece = memory.text.IsEmpty() ? name + L" " : FormatText(L"%s (%s)", name, memory.text);
  OutputDebugStringW(piece);
  summary = summary.IsEmpty() ? piece : summary + L" + " + piece;
}

}  // namespace

void FillDisplayItems(CResourceIterator* adapters, CHardwareInfoResponse& response) {
  if (!adapters) return;
  while (adapters->MoveNext()) {
    CStringW name = adapters->GetValue(L"Name");
    if (CStringW(name).MakeUpper().Contains(L"VIRTUAL")) continue;

    auto item = std::make_unique<TDisplayItem>();
    (*item)[TDisplayItem::kMaker] = {L"品牌", adapters->GetValue(L"AdapterCompatibility")};
    if (name.IsEmpty()) name = kUnnamedAdapter;
    (*item)[TDisplayItem::kTitle] = {L"显卡", name};
    (*item)[TDisplayItem::kName] = {L"名称", name};
    const CStringW vendorDeviceId = ExtractVendorDeviceId(adapters->GetValue(L"PNPDeviceID"));
    (*item)[TDisplayItem::kHardwareId] = {L"硬件ID", vendorDeviceId};

    AddToSummary(response.summary.display, name, FindVideoMemory(*adapters, name, vendorDeviceId, *item));

    (*item)[TDisplayItem::kDriverVersion] = {L"驱动版本", adapters->GetValue(L"DriverVersion")};
    const CStringW driverDate = adapters->GetValue(L"DriverDate");
    (*item)[TDisplayItem::kDriverDate] = {L"驱动日期", driverDate.IsEmpty() ? CStringW() : FormatCimDate(driverDate)};
    response.displays.push_back(std::move(item));
  }
}

void ReportDisplayAdapters(CSystemResourceRetrieval& session, CHardwareInfoResponse& response) {
  FillDisplayItems(session.RetrieveVideoController(), response);
}
