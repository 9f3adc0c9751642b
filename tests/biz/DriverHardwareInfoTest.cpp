#include <gmock/gmock.h>

#include "biz/DriverHardwareInfo.h"

namespace {

std::unique_ptr<TDiskItem> Disk(const wchar_t* size, const wchar_t* rotationRate, const wchar_t* usedRatio) {
  auto disk = std::make_unique<TDiskItem>();
  (*disk)[TDiskItem::kSize] = {L"容量", size};
  (*disk)[TDiskItem::kRotationRate] = {L"转速", rotationRate};
  (*disk)[TDiskItem::kUsedRatio] = {L"使用率", usedRatio};
  return disk;
}

std::unique_ptr<TMemoryItem> Memory(const wchar_t* capacity, const wchar_t* slotCapacity) {
  auto memory = std::make_unique<TMemoryItem>();
  (*memory)[TMemoryItem::kType].value = L"DDR4";
  (*memory)[TMemoryItem::kCapacity].value = capacity;
  (*memory)[TMemoryItem::kSpeed].value = L"2667MHz";
  (*memory)[TMemoryItem::kSlotCapacity].value = slotCapacity;
  return memory;
}

TEST(DriverHardwareInfo, TellsASolidStateDiskByAnEmptyRotationRateOrTheRateOne) {
  struct TCase {
    const wchar_t* rotationRate;
    const char* type;
  } const cases[] = {
      {L"7200转/分钟", "机械硬盘"},
      {L"5400转/分钟", "机械硬盘"},
      {L"", "固态硬盘"},
      {L"1转/分钟", "固态硬盘"},  // A SATA solid-state disk.
  };
  for (const TCase& test : cases) {
    CHardwareInfoResponse response;
    response.category = Disk_Item;
    response.summary.disk = L"SAMSUNG (512 GB) ";
    response.disks.push_back(Disk(L"512 GB", test.rotationRate, L"0.35"));
    response.disks.push_back(Disk(L"2048 GB", L"7200转/分钟", L"0.9"));
    TDriverHardwareInfo record;
    CopyHardwareAnswer(response, record);
    EXPECT_EQ(record.hdType, test.type) << test.rotationRate;
    EXPECT_EQ(record.hdSize, "512");
    EXPECT_EQ(record.hdRatio, "0.35");
    EXPECT_EQ(record.diskSummary, "SAMSUNG (512 GB) ");
  }
}

TEST(DriverHardwareInfo, ListsEveryModuleAndCountsTheUsedSlots) {
  CHardwareInfoResponse response;
  response.category = Memory_Item;
  response.summary.memory = L"8 GB";
  response.memories.push_back(Memory(L"8", L"16"));
  response.memories.push_back(Memory(L"0", L"16"));
  response.memories.push_back(Memory(L" -2x", L"none"));
  TDriverHardwareInfo record;
  CopyHardwareAnswer(response, record);
  EXPECT_EQ(record.memorySize, "8,0,-2");
  EXPECT_EQ(record.memoryTotalSize, "16,16,0");
  EXPECT_EQ(record.memoryTotalSlots, "3");
  EXPECT_EQ(record.memoryUsedSlots, "2");
  EXPECT_EQ(record.memoryType, "DDR4");
  EXPECT_EQ(record.memoryFrequency, "2667MHz");
  EXPECT_EQ(record.memorySummary, "8 GB");
}

TEST(DriverHardwareInfo, CopiesOnlyTheSummaryOfAnEmptyListAndNothingOfAnUnknownCategory) {
  TDriverHardwareInfo record;
  for (const EHardwareItem category : {Memory_Item, Disk_Item, Battery_Item, NetCard_Item}) {
    CHardwareInfoResponse response;
    response.category = category;
    response.summary = {L"cpu", L"board", L"memory", L"disk", L"display", L"net", L"monitor", L"sound", L"battery"};
    CopyHardwareAnswer(response, record);
  }
  CHardwareInfoResponse unknown;
  unknown.category = static_cast<EHardwareItem>(10);
  unknown.summary.cpu = L"unknown";
  CopyHardwareAnswer(unknown, record);

  EXPECT_EQ(record.memorySummary, "memory");
  EXPECT_EQ(record.diskSummary, "disk");
  EXPECT_EQ(record.batterySummary, "battery");
  EXPECT_EQ(record.netCardSummary, "net");
  EXPECT_EQ(record.cpuSummary, "");
  EXPECT_EQ(record.memoryTotalSlots + record.memorySize + record.hdType + record.hdSize, "");
}

TEST(DriverHardwareInfo, TakesTheLeadingNumberOfAText) {
  struct TCase {
    const wchar_t* text;
    const wchar_t* number;
  } const cases[] = {
      {L"512 GB", L"512"}, {L"0.35", L"0.35"}, {L"1.5TB", L"1.5"}, {L".5", L".5"},
      {L" 512", L"0"},     {L"GB", L"0"},      {L"", L"0"},
  };
  for (const TCase& test : cases) EXPECT_EQ(GetNumericPrefix(test.text), test.number) << test.text;
}

}  // namespace
