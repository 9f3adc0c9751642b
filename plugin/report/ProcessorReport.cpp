#include <memory>

#include "plugin/report/CategoryReports.h"
#include "plugin/report/HardwareReport.h"

namespace {

using TGetLogicalProcessorInformation = BOOL WINAPI(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);

CStringW DecimalText(uint32_t number) { return FormatText(L"%u", number); }

}  // namespace

uint32_t CountProcessorCores() {
  // Looked up at run time: the first releases of Windows XP lack it.
  const auto getInformation =
      FindExport<TGetLogicalProcessorInformation>(GetModuleHandleW(L"kernel32"), "GetLogicalProcessorInformation");
  if (!getInformation) return 0;

  std::unique_ptr<SYSTEM_LOGICAL_PROCESSOR_INFORMATION[]> records;
  DWORD length = 0;
  while (!getInformation(records.get(), &length)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
    records.reset();
    const size_t count = (length + sizeof(records[0]) - 1) / sizeof(records[0]);
    records.reset(new (std::nothrow) SYSTEM_LOGICAL_PROCESSOR_INFORMATION[count]);
    if (!records) return 0;
  }

  uint32_t cores = 0;
  for (DWORD i = 0; i < length / sizeof(records[0]); ++i) cores += records[i].Relationship == RelationProcessorCore;
  return cores;
}

void FillProcessorItems(CResourceIterator* processors, CHardwareInfoResponse& response) {
  if (!processors) return;
  while (processors->MoveNext()) {
    auto item = std::make_unique<TCpuItem>();
    TCpuItem& cpu = *item;
    const CStringW name = processors->GetValue(L"Name");
    cpu[TCpuItem::kName] = {L"型号", name};
    response.summary.cpu = name;
    cpu[TCpuItem::kClockSpeed] = {L"主频", processors->GetValue(L"MaxClockSpeed") + L"  MHz"};
    cpu[TCpuItem::kExternalClock] = {L"外频", processors->GetValue(L"ExtClock") + L" MHz"};
    cpu[TCpuItem::kLevel1DataCache] = {L"一级数据缓存", processors->GetValue(L"L1DataCacheSize")};
    cpu[TCpuItem::kLevel1CodeCache] = {L"一级指令缓存", processors->GetValue(L"L1CodeCacheSize")};
    cpu[TCpuItem::kLevel2Cache] = {L"二级缓存", processors->GetValue(L"L2CacheSize")};
    cpu[TCpuItem::kDataWidth] = {L"数据宽度", processors->GetValue(L"DataWidth") + L" bit"};
    if (const uint32_t cores = CountProcessorCores()) cpu[TCpuItem::kCores] = {L"CPU核心数", DecimalText(cores)};
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    if (system.dwNumberOfProcessors) {
      cpu[TCpuItem::kLogicalProcessors] = {L"逻辑处理器", DecimalText(system.dwNumberOfProcessors)};
    }
    response.cpus.push_back(std::move(item));
  }
}

void ReportProcessors(CSystemResourceRetrieval& session, CHardwareInfoResponse& response) {
  FillProcessorItems(session.RetrieveProcessor(), response);
}
