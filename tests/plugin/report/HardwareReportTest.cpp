#include <gmock/gmock.h>

#include "plugin/report/HardwareReport.h"
#include "plugin/report/PropertyNumbers.h"

namespace {

size_t CountItems(const CHardwareInfoResponse& response) {
  return response.cpus.size() + response.memories.size() + response.boards.size() + response.disks.size() +
         response.displays.size() + response.monitors.size() + response.netCards.size() + response.soundCards.size() +
         response.batteries.size();
}

size_t CountSummaries(const THardwareSummary& s) {
  size_t filled = 0;
  for (const CStringW* entry :
       {&s.cpu, &s.mainBoard, &s.memory, &s.disk, &s.display, &s.netCard, &s.monitor, &s.soundCard, &s.battery}) {
    filled += !entry->IsEmpty();
  }
  return filled;
}

// Wine's WMI has a processor, a board and firmware.
TEST(HardwareReport, FillsOnlyTheListAndSummaryOfItsCategoryFromWmi) {
  const std::unique_ptr<CHardwareInfoResponse> processor(BuildHardwareInfoResponse(CPU_Item));
  EXPECT_EQ(processor->category, CPU_Item);
  EXPECT_EQ(std::tie(processor->typeName, processor->status), std::tuple(CStringW(L"HardwareInfoResponse"), 1));
  ASSERT_EQ(processor->cpus.size(), 1u);
  EXPECT_EQ(CountItems(*processor), 1u);
  EXPECT_NE(processor->summary.cpu, L"");
  EXPECT_EQ((*processor->cpus[0])[TCpuItem::kName].value, processor->summary.cpu);
  EXPECT_EQ(CountSummaries(processor->summary), 1u);

  const std::unique_ptr<CHardwareInfoResponse> board(BuildHardwareInfoResponse(MainBoard_Item));
  ASSERT_EQ(board->boards.size(), 2u);
  EXPECT_EQ(CountItems(*board), 2u);
  EXPECT_EQ((*board->boards[0])[TBoardItem::kName].value, board->summary.mainBoard);
  EXPECT_EQ((*board->boards[1])[TBoardItem::kFirmwareVersion].label, L"版本");
  EXPECT_EQ(CountSummaries(board->summary), 1u);
}

TEST(HardwareReport, AnswersACategoryWithoutDevicesOrOutsideTheListWithEmptyLists) {
  for (const int category : {0, 10, -1}) {
    const std::unique_ptr<CHardwareInfoResponse> response(
        BuildHardwareInfoResponse(static_cast<EHardwareItem>(category)));
    EXPECT_EQ(response->category, category);
    EXPECT_EQ(CountItems(*response), 0u);
    EXPECT_EQ(CountSummaries(response->summary), 0u);
  }
}

TEST(PropertyNumbers, ReadTheLeadingDecimalNumberOnly) {
  EXPECT_EQ(LeadingInteger(L"  +42 MB"), 42);
  EXPECT_EQ(LeadingInteger(L"-7"), -7);
  EXPECT_EQ(LeadingInteger(L"x1"), 0);
  EXPECT_EQ(LeadingInteger(L""), 0);

  const std::pair<const wchar_t*, double> numbers[] = {{L"512110190592", 512110190592.0},
                                                       {L" -1.5e3x", -1500},
                                                       {L".5", 0.5},
                                                       {L"7.", 7},
                                                       {L"1e", 1},
                                                       {L"2E+2", 200},
                                                       {L"0x10", 0},
                                                       {L"inf", 0},
                                                       {L"nan", 0},
                                                       {L"-", 0},
                                                       {L".", 0},
                                                       {L"", 0}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(LeadingNumber(text), value) << testing::PrintToString(text);
}

}  // namespace
