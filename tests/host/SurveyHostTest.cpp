/*
 * Runs the built SurveyHost.exe as a child process and checks its exit code, output and errors;
 * one test instead passes a hand-made response straight to the report formatters. RunHost yields
 * the process results, and ParseLines splits JSON output into one value per line. The process
 * tests need the host built under stage.
 */
#include <algorithm>

#include <gmock/gmock.h>

#include "Common/text/Json.h"
#include "host/Report.h"
#include "tests/support/Process.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::HasSubstr;

TProcessResult RunHost(const CStringW& arguments, const CStringW& host = BuildPath(L"stage/SurveyHost.exe")) {
  // The host's path is quoted because it may hold spaces; the arguments are passed on as they
  // stand.
  return CChildProcess(FormatText(L"\"%s\" %s", host, arguments)).Wait();
}

void ExpectOneErrorLine(const TProcessResult& result, int exitCode, const char* text) {
  EXPECT_EQ(result.exitCode, exitCode);
  EXPECT_EQ(result.output, "");
  EXPECT_THAT(result.errors, HasSubstr(text));
  // Counting line feeds rejects both a message of two lines and one whose line is not ended.
  EXPECT_EQ(std::ranges::count(result.errors, '\n'), 1);
}

TEST(SurveyHost, PrintsTheAnswer) {
  const TProcessResult result = RunHost(L"Get-Capability --json");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, R"({"type":"CapabilityResponse","status":1,"code":100,"data":{"Capability":"TRUE"}})"
                           "\n");
  EXPECT_THAT(RunHost(L"--help").output, HasSubstr("Get-RealTimeState"));
}

TEST(SurveyHost, SaysInOneLineWhyThereIsNoAnswer) {
  // A command that gets no answer ends with 1, an unknown option with 2.
  ExpectOneErrorLine(RunHost(L"Get-Nothing"), 1, "Get-Nothing");
  ExpectOneErrorLine(RunHost(L"Get-Capability --async"), 1, "worker thread");
  ExpectOneErrorLine(RunHost(L"--loud"), 2, "--loud");

  // The copy runs outside stage, so the error must name the plug-in path that it looked for.
  CopyFileW(BuildPath(L"stage/SurveyHost.exe"), L"Alone.exe", TRUE);
  ExpectOneErrorLine(RunHost(L"", L"Alone.exe"), 1, "Plugins\\DeviceSurveyor.dll");
}

TEST(SurveyHost, AlignsPairsForPeopleAndKeepsTheirPositionsForPrograms) {
  CHardwareInfoResponse response;
  response.category = SoundCard_Item;
  response.summary.soundCard = L"A \"B\"";
  response.soundCards.push_back(std::make_unique<TSoundCardItem>());
  response.soundCards[0]->pairs = {{{L"名称", L"B"}, {L"品牌", L""}, {L"硬件ID", L"C\\D"}}};

  // The text leaves out pairs with an empty value and pads the names to equal width, a Chinese
  // character counting as two columns: 名称 takes 4 and gets 4 spaces, 硬件ID takes 6 and gets 2. The
  // JSON keeps all four pairs, even the unset last one, so that a program can find a pair by its
  // position.
  EXPECT_EQ(FormatAsText(response), L"Sound card: A \"B\"\n  名称    B\n  硬件ID  C\\D\n\n");
  EXPECT_EQ(FormatAsJson(response),
            LR"({"type":"HardwareInfoResponse","status":1,"code":100,"data":{},"category":8,"summary":"A \"B\"",)"
            LR"("items":[[["名称","B"],["品牌",""],["硬件ID","C\\D"],["",""]]]})"
            L"\n");
}

std::vector<CJsonView> ParseLines(const std::string& output) {
  std::vector<CJsonView> lines;
  // Only lines ended by a line feed count, so a tail without one is dropped. A line that does not
  // parse still takes its place in the result.
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(CJsonView::ParseOrNull(output.substr(start, end - start)));
  }
  return lines;
}

TEST(SurveyHost, PrintsTheWholeReportWithEveryPairOfEveryRecord) {
  const TProcessResult result = RunHost(L"--json");
  EXPECT_EQ(result.exitCode, 0);
  // By EHardwareItem.
  constexpr size_t kPairCounts[] = {0, 10, 8, 11, 15, 8, 7, 6, 4, 16};
  std::vector<int> categories, statuses;
  size_t records = 0;
  for (const CJsonView& line : ParseLines(result.output)) {
    EXPECT_EQ(line["type"].Text(), "HardwareInfoResponse");
    // The category indexes kPairCounts, which covers 0 to 9; a new category needs an entry there.
    // A missing one becomes 0, which allows no pairs.
    const int category = line["category"].Int().value_or(0);
    categories.push_back(category);
    statuses.push_back(line["status"].Int().value_or(0));
    EXPECT_TRUE(line["summary"].Text());
    for (const CJsonView& record : line["items"].Elements()) {
      ++records;
      const std::vector<CJsonView> pairs = record.Elements();
      EXPECT_EQ(pairs.size(), kPairCounts[category]) << category;
      for (const CJsonView& pair : pairs) {
        EXPECT_TRUE(pair.At(0).Text() && pair.At(1).Text() && !pair.At(2).Text());
      }
    }
  }
  EXPECT_THAT(categories, testing::ElementsAre(4, 3, 1, 9, 2, 5, 6, 8, 7));
  // Only the last response, category 7, has status 5, which sets it apart from the eight before
  // it.
  EXPECT_THAT(statuses, testing::ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 5));
  EXPECT_GE(records, 4u);  // Wine has a disk, a processor, a board and its firmware.

  const std::vector<CJsonView> state = ParseLines(RunHost(L"Get-RealTimeState --json").output);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0]["disk"].Elements().size(), 5u);
  EXPECT_THAT(state[0]["disk"].At(0).Text().value_or(""), testing::EndsWith(" GB"));
}

}  // namespace
