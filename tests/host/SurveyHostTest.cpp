#include <algorithm>

#include <gmock/gmock.h>

#include "host/Report.h"
#include "tests/support/Process.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::HasSubstr;

TProcessResult RunHost(const CStringW& arguments, const CStringW& host = BuildPath(L"stage/SurveyHost.exe")) {
  return CChildProcess(FormatText(L"\"%s\" %s", host, arguments)).Wait();
}

void ExpectOneErrorLine(const TProcessResult& result, int exitCode, const char* text) {
  EXPECT_EQ(result.exitCode, exitCode);
  EXPECT_EQ(result.output, "");
  EXPECT_THAT(result.errors, HasSubstr(text));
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
  ExpectOneErrorLine(RunHost(L"Get-Nothing"), 1, "Get-Nothing");
  ExpectOneErrorLine(RunHost(L"Get-Capability --async"), 1, "worker thread");
  ExpectOneErrorLine(RunHost(L"--loud"), 2, "--loud");

  CopyFileW(BuildPath(L"stage/SurveyHost.exe"), L"Alone.exe", TRUE);
  ExpectOneErrorLine(RunHost(L"", L"Alone.exe"), 1, "Plugins\\DeviceSurveyor.dll");
}

TEST(SurveyHost, AlignsPairsForPeopleAndKeepsTheirPositionsForPrograms) {
  CHardwareInfoResponse response;
  response.category = SoundCard_Item;
  response.summary.soundCard = L"A \"B\"";
  response.soundCards.push_back(std::make_unique<TSoundCardItem>());
  response.soundCards[0]->pairs = {{{L"名称", L"B"}, {L"品牌", L""}, {L"硬件ID", L"C\\D"}}};

  EXPECT_EQ(FormatAsText(response), L"Sound card: A \"B\"\n  名称    B\n  硬件ID  C\\D\n\n");
  EXPECT_EQ(FormatAsJson(response),
            LR"({"type":"HardwareInfoResponse","status":1,"code":100,"data":{},"category":8,"summary":"A \"B\"",)"
            LR"("items":[[["名称","B"],["品牌",""],["硬件ID","C\\D"],["",""]]]})"
            L"\n");
}

}  // namespace
