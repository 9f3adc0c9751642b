#include "plugin/report/MemoryReport.h"

#include <mbstring.h>

#include <algorithm>
#include <functional>

#include "Common/identity/IdentityValues.h"
#include "Common/identity/MachineIdentity.h"
#include "Common/suite/ConfigManager.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "Common/text/StringUtils.h"
#include "HardwareInfo/MemoryProbe.h"
#include "plugin/DeviceSurveyor.h"
#include "plugin/report/CategoryReports.h"

namespace {

constexpr wchar_t kMemoryFactorModels[] = L"R318-42;Lumo Slim 9";
constexpr wchar_t kInvalidModel[] = L"invalid";

struct TMakerName {
  const wchar_t* reported;
  bool exactCase;
  const wchar_t* shown;
};

// Codes and placeholders that firmware reports for the maker's own modules, and a JEDEC code.
constexpr TMakerName kMakerNames[] = {
    {L"08C8", false, L"Ostrel"}, {L"0820", false, L"Ostrel"},     {L"Unknown", false, L"Ostrel"},
    {L"未知", true, L"Ostrel"},  {L"0710", false, L"King Tiger"},
};

CStringW ShownMaker(const std::wstring& maker) {
  CStringW text(maker);
  for (const TMakerName& name : kMakerNames) {
    if (name.exactCase ? text == name.reported : text.EqualsNoCase(name.reported)) return name.shown;
  }
  return text;
}

CStringW Decimal(uint64_t number) { return FormatText(L"%llu", number); }

// Writes entry j of the member into module j, for the entries of the expected type.
template <typename Read, typename Write>
void ReviseEach(const CJsonView& revision, const char* member, std::vector<TMemoryModule>& modules, Read read,
                Write write) {
  const std::vector<CJsonView> entries = revision[member].Elements();
  for (size_t j = 0; j < std::min(entries.size(), modules.size()); ++j) {
    if (const auto value = std::invoke(read, entries[j])) write(modules[j], *value);
  }
}

// The entry of "MemRevisionList" whose brand is the model, or null.
CJsonView FindRevision(const CJsonView& section, const CStringW& model) {
  CStringW trimmed = model;
  const std::string brand = WideToThreadAnsi(trimmed.Trim());
  for (const CJsonView& revision : section["MemRevisionList"].Elements()) {
    const std::optional<std::string> listed = revision["brand"].Text();
    if (listed && _mbsicmp(reinterpret_cast<const unsigned char*>(listed->c_str()),
                           reinterpret_cast<const unsigned char*>(brand.c_str())) == 0) {
      return revision;
    }
  }
  return {};
}

// Applies the host's correction for the model; answers how many modules to report.
size_t Revise(MemoryInformationResponse& memory, const CStringW& model, IPluginHost* host, CStringW& memoryType) {
  size_t count = memory.modules.size();
  if (!host || model.IsEmpty() || model.EqualsNoCase(kInvalidModel)) return count;
  const CJsonView revision = FindRevision(CJsonView::ParseOrNull(OrEmpty(host->GetConfigSection("Hardware"))), model);
  if (revision.IsNull()) return count;

  if (const std::optional<int> slots = revision["slotsnum"].Int()) {
    count = std::min(count, static_cast<size_t>(std::max(*slots, 0)));
  }
  if (const std::optional<std::string> type = revision["memtype"].Text()) memoryType = ThreadAnsiToWide(*type);

  auto& modules = memory.modules;
  const auto widened = [](int gigabytes) { return static_cast<uint64_t>(static_cast<int64_t>(gigabytes)); };
  ReviseEach(revision, "onboard", modules, &CJsonView::Bool, [](TMemoryModule& m, bool v) { m.onBoard = v; });
  ReviseEach(revision, "memsize", modules, &CJsonView::Int, [&](TMemoryModule& m, int v) { m.capacity = widened(v); });
  ReviseEach(revision, "maxmemsize", modules, &CJsonView::Int,
             [&](TMemoryModule& m, int v) { m.slotCapacity = widened(v); });
  ReviseEach(revision, "manufacturer", modules, &CJsonView::Text,
             [](TMemoryModule& m, const std::string& v) { m.manufacturer = Utf8ToWide(v).View(); });
  ReviseEach(revision, "deviceLocator", modules, &CJsonView::Text,
             [](TMemoryModule& m, const std::string& v) { m.deviceLocator = Utf8ToWide(v).View(); });
  return count;
}

std::unique_ptr<TMemoryItem> MakeMemoryItem(const TMemoryModule& module) {
  auto item = std::make_unique<TMemoryItem>();
  TMemoryItem& record = *item;
  record[TMemoryItem::kMaker].value = ShownMaker(module.manufacturer);
  record[TMemoryItem::kDeviceLocator].value = CStringW(module.deviceLocator);
  record[TMemoryItem::kType].value = CStringW(module.typeName);
  record[TMemoryItem::kCapacity].value = Decimal(module.capacity);
  record[TMemoryItem::kDataWidth].value = Decimal(module.dataWidth);
  record[TMemoryItem::kSpeed].value = Decimal(module.speed);
  record[TMemoryItem::kConfiguredSpeed].value = Decimal(module.configuredClockSpeed);
  record[TMemoryItem::kSlotCapacity].value = Decimal(module.slotCapacity);
  record[TMemoryItem::kOnBoard].value = module.onBoard ? L"1" : L"0";
  return item;
}

}  // namespace

bool IsMemoryFactorModel() { return IsMemoryFactorMT(kMemoryFactorModels); }

void FillMemoryItems(MemoryInformationResponse& memory, const CStringW& model, IPluginHost* host,
                     CHardwareInfoResponse& response) {
  CStringW memoryType;
  const size_t count = Revise(memory, model, host, memoryType);

  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    TMemoryModule& module = memory.modules[i];
    if (!memoryType.IsEmpty()) module.typeName = memoryType.View();
    // A slot holds at least the module in it; soldered memory is all its "slot" has.
    module.slotCapacity = module.onBoard ? module.capacity : std::max(module.slotCapacity, module.capacity);
    total += module.capacity;
    response.memories.push_back(MakeMemoryItem(module));
  }
  if (total != 0) response.summary.memory = FormatText(L"%lld GB", static_cast<long long>(total));
}

void ReportMemory(CSystemResourceRetrieval&, CHardwareInfoResponse& response) {
  // The probe opens a WMI connection of its own.
  MemoryInformationResponse memory;
  QueryMemoryInformation(memory, IsMemoryFactorModel());
  wchar_t model[kMachineTextSize] = {};
  QueryMachineModel(model);
  FillMemoryItems(memory, model, CDeviceSurveyor::Instance().m_host, response);
}
