#include "biz/DriverHardwareInfo.h"

#include <cstdlib>

#include "Common/text/Convert.h"

namespace {

constexpr char kSpinningDisk[] = "机械硬盘";
constexpr char kSolidStateDisk[] = "固态硬盘";
// ATA's nominal rotation rate 1 is a disk that does not rotate (ATA8-ACS, IDENTIFY word 217).
constexpr wchar_t kNonRotating[] = L"1";

// Where each category's summary goes.
struct TSummaryField {
  EHardwareItem category;
  std::string TDriverHardwareInfo::*field;
};

constexpr TSummaryField kSummaryFields[] = {
    {CPU_Item, &TDriverHardwareInfo::cpuSummary},         {MainBoard_Item, &TDriverHardwareInfo::boardSummary},
    {Memory_Item, &TDriverHardwareInfo::memorySummary},   {Disk_Item, &TDriverHardwareInfo::diskSummary},
    {Display_Item, &TDriverHardwareInfo::displaySummary}, {Monitor_Item, &TDriverHardwareInfo::monitorSummary},
    {NetCard_Item, &TDriverHardwareInfo::netCardSummary}, {SoundCard_Item, &TDriverHardwareInfo::soundSummary},
    {Battery_Item, &TDriverHardwareInfo::batterySummary},
};

bool IsDigitOrPoint(wchar_t character) { return (character >= L'0' && character <= L'9') || character == L'.'; }

// Leading blanks and a sign are allowed; no number is 0.
int64_t ReadDecimal(const CStringW& text) { return _wtoi64(text); }

void CopyMemoryFields(const TItemList<TMemoryItem>& memories, TDriverHardwareInfo& record) {
  if (memories.empty()) return;
  const TMemoryItem& first = *memories.front();
  record.memoryTotalSlots = std::to_string(memories.size());
  record.memoryFrequency = WideToUtf8(first[TMemoryItem::kSpeed].value);
  record.memoryType = WideToUtf8(first[TMemoryItem::kType].value);

  size_t usedSlots = 0;
  for (const auto& memory : memories) {
    const int64_t capacity = ReadDecimal((*memory)[TMemoryItem::kCapacity].value);
    const int64_t slotCapacity = ReadDecimal((*memory)[TMemoryItem::kSlotCapacity].value);
    const char* const separator = &memory == &memories.front() ? "" : ",";
    record.memorySize += separator + std::to_string(capacity);
    record.memoryTotalSize += separator + std::to_string(slotCapacity);
    if (capacity != 0) ++usedSlots;
  }
  record.memoryUsedSlots = std::to_string(usedSlots);
}

void CopyDiskFields(const TItemList<TDiskItem>& disks, TDriverHardwareInfo& record) {
  if (disks.empty()) return;
  const TDiskItem& first = *disks.front();
  const CStringW& rotationRate = first[TDiskItem::kRotationRate].value;
  const bool spins = !rotationRate.IsEmpty() && GetNumericPrefix(rotationRate) != kNonRotating;
  record.hdType = spins ? kSpinningDisk : kSolidStateDisk;
  record.hdRatio = WideToUtf8(GetNumericPrefix(first[TDiskItem::kUsedRatio].value));
  record.hdSize = WideToUtf8(GetNumericPrefix(first[TDiskItem::kSize].value));
}

}  // namespace

constinit std::atomic<const TDriverHardwareInfo*> driver_hardwareInfo = nullptr;

void CopyHardwareAnswer(const CHardwareInfoResponse& response, TDriverHardwareInfo& record) {
  for (const TSummaryField& summary : kSummaryFields) {
    if (summary.category != response.category) continue;
    VisitCategory(summary.category,
                  [&](auto text, auto) { record.*summary.field = WideToUtf8(response.summary.*text); });
  }
  if (response.category == Memory_Item) CopyMemoryFields(response.memories, record);
  if (response.category == Disk_Item) CopyDiskFields(response.disks, record);
}

CStringW GetNumericPrefix(const CStringW& text) {
  int length = 0;
  while (length < text.GetLength() && IsDigitOrPoint(text[length])) ++length;
  return length ? text.Left(length) : CStringW(L"0");
}
