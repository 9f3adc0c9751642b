#include <gmock/gmock.h>

#include "plugin/report/CategoryReports.h"
#include "plugin/report/HardwareReport.h"
#include "tests/plugin/report/Devices.h"

namespace {

// No volume lies on it, so nothing of it is used.
constexpr wchar_t kDiskWithoutVolumes[] = L"9";

const TDevice kSystemDisk = {{L"Index", kDiskWithoutVolumes},
                             {L"Main", L"true"},
                             {L"Model", L"ST1000LM035"},
                             {L"Size", L"512110190592"},
                             {L"MediaType", L"Fixed hard disk media"},
                             {L"SerialNumber", L"WDE1234"},
                             {L"DiskMediaType", L"3"},
                             {L"PowerOnHours", L"3000"},
                             {L"PowerOnCount", L"120"},
                             {L"Temperature", L"35"},
                             {L"BufferSize", L"8388608"},
                             {L"InterfaceType", L"SATA"},
                             {L"TransferMode", L"600"},
                             {L"RotationRate", L"5400 RPM"}};

std::unique_ptr<TDiskItem> MakeItem(const TDevice& device, float usedBytes = 0) {
  const auto cursor = MakeCursor({device});
  cursor->MoveNext();
  return MakeDiskItem(*cursor, usedBytes);
}

TEST(DiskReport, ShowsSizesInBothUnitsAndTheUseInSinglePrecision) {
  const std::unique_ptr<TDiskItem> item = MakeItem(kSystemDisk, 123456789012.0f);
  EXPECT_EQ(PairsOf(*item), (TPairs{{L"名称", L"ST1000LM035"},
                                    {L"容量", L"512 GB"},
                                    {L"容量Byte", L"512110190592"},
                                    {L"系统显示容量", L"476.94 GB"},
                                    {L"系统显示容量Byte", L"512110190592"},
                                    {L"缓存", L"8192 KB"},
                                    {L"转速", L"5400 转/分钟"},
                                    {L"接口类型", L"SATA"},
                                    {L"传输速度", L"600 MB/s"},
                                    {L"已用时间", L"共 120 次，累计 3000 小时"},
                                    {L"序列号", L"WDE1234"},
                                    {L"温度", L"35"},
                                    {L"使用率", L"24.11"},
                                    {L"硬盘使用量", L"114.98 GB"},
                                    {L"硬盘使用量Byte", L"123456790528"}}));
  EXPECT_EQ(std::tie(item->isSystemDisk, item->mediaType), std::tuple(1, 3));
}

TEST(DiskReport, ADiskWithoutASizeHasNoUsedRatio) {
  for (const wchar_t* size : {L"", L"0", L"none"}) {
    const std::unique_ptr<TDiskItem> item = MakeItem({{L"Size", size}}, 4096);
    EXPECT_EQ(PairOf((*item)[TDiskItem::kUsedRatio]), (TPair{L"使用率", L""})) << size;
    EXPECT_EQ((*item)[TDiskItem::kSize].value, L"0 GB");
    EXPECT_EQ((*item)[TDiskItem::kShownSize].value, L"0.00 GB");
    EXPECT_EQ((*item)[TDiskItem::kUsedSize].value, L"0.00 GB");
    EXPECT_EQ((*item)[TDiskItem::kSizeBytes].value, size);
    EXPECT_EQ(std::tie(item->isSystemDisk, item->mediaType), std::tuple(0, 0));
  }
  EXPECT_EQ((*MakeItem({{L"Size", L"1073741824"}}))[TDiskItem::kUsedRatio].value, L"0.00");
}

// One or two properties of a disk, and the value of the pair that they make.
struct TDiskTextCase {
  TDevice device;
  size_t position;
  const wchar_t* expected;
};

class DiskTexts : public testing::TestWithParam<TDiskTextCase> {};

TEST_P(DiskTexts, FollowTheirRule) {
  EXPECT_EQ((*MakeItem(GetParam().device))[GetParam().position].value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, DiskTexts,
    testing::Values(TDiskTextCase{{{L"BufferSize", L"0"}}, TDiskItem::kBufferSize, L"0"},
                    TDiskTextCase{{{L"BufferSize", L""}}, TDiskItem::kBufferSize, L""},
                    TDiskTextCase{{{L"BufferSize", L"-1024"}}, TDiskItem::kBufferSize, L"4194303 KB"},
                    TDiskTextCase{{{L"RotationRate", L"7200"}}, TDiskItem::kRotationRate, L"7200"},
                    TDiskTextCase{{{L"RotationRate", L"1 RPM"}}, TDiskItem::kRotationRate, L"1 转/分钟"},
                    TDiskTextCase{{{L"InterfaceType", L"SCSI"}}, TDiskItem::kInterfaceType, L"PCI-E"},
                    TDiskTextCase{{{L"InterfaceType", L"scsi"}}, TDiskItem::kInterfaceType, L"scsi"},
                    TDiskTextCase{{{L"TransferMode", L""}}, TDiskItem::kTransferRate, L""},
                    TDiskTextCase{{{L"PowerOnHours", L"0"}, {L"PowerOnCount", L"120"}}, TDiskItem::kPowerOnTime, L""},
                    TDiskTextCase{{{L"PowerOnHours", L"-1"}, {L"PowerOnCount", L"5"}}, TDiskItem::kPowerOnTime, L""},
                    TDiskTextCase{{{L"PowerOnHours", L"3000"}}, TDiskItem::kPowerOnTime, L"累计 3000 小时"},
                    TDiskTextCase{{{L"Temperature", L"98"}}, TDiskItem::kTemperature, L"98"},
                    TDiskTextCase{{{L"Temperature", L"10"}}, TDiskItem::kTemperature, L"10"},
                    TDiskTextCase{{{L"Temperature", L"0"}}, TDiskItem::kTemperature, L"0"},
                    TDiskTextCase{{{L"Temperature", L"99"}}, TDiskItem::kTemperature, L""},
                    TDiskTextCase{{{L"Temperature", L"5"}}, TDiskItem::kTemperature, L""},
                    TDiskTextCase{{{L"Temperature", L"-3"}}, TDiskItem::kTemperature, L""}));

TEST(DiskReport, ListsTheFixedDisksAndSumsUpTheSystemDisk) {
  const auto disks = MakeCursor({{{L"Index", L"8"}, {L"MediaType", L"Removable Media"}, {L"Main", L"true"}},
                                 kSystemDisk,
                                 {{L"Index", kDiskWithoutVolumes}, {L"MediaType", L"Fixed"}, {L"Model", L"Second"}}});
  CHardwareInfoResponse response;
  FillDiskItems(disks.get(), response);

  ASSERT_EQ(response.disks.size(), 2u);
  EXPECT_EQ((*response.disks[0])[TDiskItem::kModel].value, L"ST1000LM035");
  EXPECT_EQ(PairOf((*response.disks[0])[TDiskItem::kUsedBytes]), (TPair{L"硬盘使用量Byte", L"0"}));
  EXPECT_EQ((*response.disks[0])[TDiskItem::kUsedRatio].value, L"0.00");
  EXPECT_EQ(std::tie(response.disks[0]->isSystemDisk, response.disks[1]->isSystemDisk), std::tuple(1, 0));
  EXPECT_EQ(response.summary.disk, L"ST1000LM035 (512 GB) ");

  CHardwareInfoResponse none;
  FillDiskItems(nullptr, none);
  EXPECT_TRUE(none.disks.empty());
}

TEST(RealTimeState, DescribesTheFirstFixedSystemDisk) {
  const auto disks = MakeCursor({{{L"Main", L"true"}, {L"MediaType", L"Removable Media"}, {L"Size", L"1"}},
                                 {{L"Main", L"false"}, {L"MediaType", L"Fixed"}, {L"Size", L"2"}},
                                 kSystemDisk});
  TDiskRealTimeInfo state;
  FillRealTimeState(disks.get(), state);
  EXPECT_EQ(std::tie(state.totalSize, state.usedSize, state.usedRatio, state.powerOnHours, state.temperature),
            std::tuple(CStringW(L"476.94 GB"), CStringW(L"0.00 GB"), CStringW(L"0.00"),
                       CStringW(L"3000 小时 (S.M.A.R.T.)"), CStringW(L"35")));
}

TEST(RealTimeState, LeavesOutWhatTheDiskDoesNotTell) {
  struct TCase {
    TDevice device;
    TDiskRealTimeInfo expected;
  };
  const TCase cases[] = {
      {{{L"Main", L"true"}, {L"MediaType", L"Fixed"}, {L"PowerOnHours", L"-1"}, {L"Temperature", L"120"}}, {}},
      {{{L"Index", kDiskWithoutVolumes},
        {L"Main", L"true"},
        {L"MediaType", L"Fixed"},
        {L"Size", L"0"},
        {L"PowerOnHours", L"0"}},
       {L"0.00 GB", L"", L"", L"", L"0.00 GB"}},
      {{{L"Main", L"false"}, {L"MediaType", L"Fixed"}, {L"Size", L"2"}, {L"Temperature", L"30"}}, {}},
  };
  for (const TCase& test : cases) {
    TDiskRealTimeInfo state;
    FillRealTimeState(MakeCursor({test.device}).get(), state);
    const TDiskRealTimeInfo& e = test.expected;
    EXPECT_EQ(std::tie(state.totalSize, state.powerOnHours, state.temperature, state.usedRatio, state.usedSize),
              std::tie(e.totalSize, e.powerOnHours, e.temperature, e.usedRatio, e.usedSize));
  }
  TDiskRealTimeInfo state;
  FillRealTimeState(nullptr, state);
  EXPECT_EQ(state.totalSize, L"");
}

// Wine's WMI lists the disk that holds C:, and knows its extents.
TEST(RealTimeState, MeasuresTheSystemDiskFromItsVolumes) {
  const std::unique_ptr<CRealTimeStateResponse> response(BuildRealTimeState());
  EXPECT_EQ(std::tie(response->typeName, response->firstEcho, response->secondEcho),
            std::tuple(CStringW(L"RealTimeStateResponse"), 1, 2));
  const TDiskRealTimeInfo& state = response->disk;
  EXPECT_THAT(state.totalSize.GetString(), testing::EndsWith(L" GB"));

  ULARGE_INTEGER free = {}, total = {};
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &free, &total, nullptr));
  EXPECT_GE(GetDiskUsedBytes(GetVolumeDiskNumber(L"C:\\")), static_cast<float>(total.QuadPart - free.QuadPart) * 0.99f);
  EXPECT_NE(state.usedRatio, L"");
}

}  // namespace
