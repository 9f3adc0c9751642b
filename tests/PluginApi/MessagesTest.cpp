#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "PluginApi/HardwareInfoResponse.h"

namespace {

// Which of the members of its kind a member is, counted from the first; receivers built elsewhere find
// the members by these positions.
template <typename Member>
int PositionOf(const Member& member, const void* first) {
  return static_cast<int>((reinterpret_cast<const char*>(&member) - static_cast<const char*>(first)) / sizeof(Member));
}

TEST(Messages, EachCategoryFillsTheListAndTheSummaryEntryAtItsPosition) {
  struct {
    int category;
    int list;
    int summary;
  } const categories[] = {{1, 0, 0}, {2, 2, 1}, {3, 1, 2}, {4, 3, 3}, {5, 4, 4},
                          {6, 5, 6}, {7, 6, 5}, {8, 7, 7}, {9, 8, 8}};

  const CHardwareInfoResponse response;
  for (const auto& expected : categories) {
    int list = -1;
    int summary = -1;
    VisitCategory(static_cast<EHardwareItem>(expected.category), [&](auto summaryMember, auto listMember) {
      EXPECT_TRUE(response.summary.*summaryMember == L"");
      EXPECT_TRUE((response.*listMember).empty());
      summary = PositionOf(response.summary.*summaryMember, &response.summary.cpu);
      list = PositionOf(response.*listMember, &response.cpus);
    });
    EXPECT_EQ(std::pair(list, summary), std::pair(expected.list, expected.summary)) << expected.category;
  }
}

TEST(Messages, StartWithTheValuesThatReceiversRelyOn) {
  const CRequest request;
  EXPECT_EQ(std::tie(request.firstEcho, request.secondEcho, request.asynchronous), std::tuple(0, 0, 0));

  const CHardwareInfoResponse hardware;
  EXPECT_EQ(std::tie(hardware.firstEcho, hardware.secondEcho, hardware.code, hardware.status),
            std::tuple(1, 1, 100, 1));
  EXPECT_EQ(hardware.pluginName, L"DeviceSurveyor");
  EXPECT_EQ(hardware.typeName, L"HardwareInfoResponse");
  EXPECT_EQ(hardware.category, 0);

  const CRealTimeStateResponse state;
  EXPECT_EQ(std::tie(state.firstEcho, state.secondEcho, state.code, state.status), std::tuple(1, 2, 100, 1));
  EXPECT_EQ(state.pluginName, L"DeviceSurveyor");
  EXPECT_EQ(state.typeName, L"RealTimeStateResponse");

  const TDiskItem disk;
  EXPECT_EQ(std::tie(disk.isSystemDisk, disk.mediaType), std::tuple(0, 0));
}

}  // namespace
