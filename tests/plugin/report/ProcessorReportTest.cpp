#include <gmock/gmock.h>

#include "plugin/report/CategoryReports.h"
#include "plugin/report/HardwareReport.h"
#include "tests/plugin/report/Devices.h"

namespace {

TEST(ProcessorReport, KeepsEveryPairAtItsPositionWithItsUnitAlsoWhenTheValueIsMissing) {
  const auto processors = MakeCursor({
      {{L"Name", L"First"}},
      {{L"Name", L"Second CPU"},
       {L"MaxClockSpeed", L"2400"},
       {L"L1DataCacheSize", L"4 * 32KB"},
       {L"L1CodeCacheSize", L"4 * 64KB"},
       {L"L2CacheSize", L"4 * 512KB"},
       {L"DataWidth", L"64"}},
  });
  CHardwareInfoResponse response;
  FillProcessorItems(processors.get(), response);

  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const uint32_t cores = CountProcessorCores();
  ASSERT_GE(cores, 1u);
  EXPECT_LE(cores, system.dwNumberOfProcessors);

  ASSERT_EQ(response.cpus.size(), 2u);
  EXPECT_EQ(PairsOf(*response.cpus[1]), (TPairs{{L"型号", L"Second CPU"},
                                                {L"", L""},
                                                {L"主频", L"2400  MHz"},
                                                {L"外频", L" MHz"},
                                                {L"一级数据缓存", L"4 * 32KB"},
                                                {L"一级指令缓存", L"4 * 64KB"},
                                                {L"二级缓存", L"4 * 512KB"},
                                                {L"数据宽度", L"64 bit"},
                                                {L"CPU核心数", FormatText(L"%u", cores)},
                                                {L"逻辑处理器", FormatText(L"%u", system.dwNumberOfProcessors)}}));
  EXPECT_EQ((*response.cpus[0])[TCpuItem::kClockSpeed].value, L"  MHz");
  EXPECT_EQ(response.summary.cpu, L"Second CPU");  // The last one's.
}

TEST(ProcessorReport, AddsNothingWithoutACursorOrADevice) {
  CHardwareInfoResponse response;
  FillProcessorItems(nullptr, response);
  FillProcessorItems(MakeCursor({}).get(), response);
  EXPECT_TRUE(response.cpus.empty());
  EXPECT_EQ(response.summary.cpu, L"");
}

struct TVendorDeviceCase {
  const wchar_t* pnpDeviceId;
  const wchar_t* expected;
};

class VendorDeviceId : public testing::TestWithParam<TVendorDeviceCase> {};

TEST_P(VendorDeviceId, RunsFromTheVendorToTheEndOfTheDeviceCode) {
  EXPECT_EQ(ExtractVendorDeviceId(GetParam().pnpDeviceId), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, VendorDeviceId,
    testing::Values(TVendorDeviceCase{L"PCI\\VEN_10DE&DEV_1C8D&SUBSYS_39D117AA&REV_A1", L"VEN_10DE&DEV_1C8D"},
                    TVendorDeviceCase{L"hdaudio\\func_01&ven_10ec&dev_0256&subsys_17aa", L"VEN_10EC&DEV_0256"},
                    // The search for the end starts past the vendor's "&", wherever that is.
                    TVendorDeviceCase{L"PCI\\VEN_8&DEV_12&X", L"VEN_8&DEV_12"},
                    TVendorDeviceCase{L"PCI\\VEN_10DE&DEV_1C8D", L""},
                    TVendorDeviceCase{L"USB\\VID_046D&PID_C52B&MI_00", L""},
                    TVendorDeviceCase{L"VEN_1&DEV_&", L"VEN_1&DEV_"},
                    TVendorDeviceCase{L"VEN_1&DEV&", L""},  // Ten characters are too few.
                    TVendorDeviceCase{L"", L""}));

}  // namespace
