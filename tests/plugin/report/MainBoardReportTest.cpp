#include <gmock/gmock.h>

#include "plugin/report/CategoryReports.h"
#include "tests/plugin/report/Devices.h"

namespace {

std::unique_ptr<CResourceIterator> Firmware() {
  return MakeCursor({{{L"Manufacturer", L"Phoenix"},
                      {L"SMBIOSBIOSVersion", L"N2CN31WW"},
                      {L"ReleaseDate", L"2021-03-04"},
                      {L"SerialNumber", L"PF2XYZ"}}});
}

TEST(MainBoardReport, GivesTheBoardThenTheFirmwareWhoseValuesTheBoardRepeats) {
  const auto board = MakeCursor({{{L"Manufacturer", L"Ostrel"},
                                  {L"Product", L"LNVNB161216"},
                                  {L"SerialNumber", L"BS123"},
                                  {L"Temperature", L"45"}},
                                 {{L"Manufacturer", L"Second board, never read"}}});
  CHardwareInfoResponse response;
  FillMainBoardItems(board.get(), Firmware().get(), response);

  ASSERT_EQ(response.boards.size(), 2u);
  EXPECT_EQ(PairsOf(*response.boards[0]), (TPairs{{L"主板名称", L"Ostrel LNVNB161216"},
                                                  {L"品牌", L"Ostrel"},
                                                  {L"型号", L"LNVNB161216"},
                                                  {L"序列号", L"BS123"},
                                                  {L"主板温度", L"45"},
                                                  {L"品牌", L"Phoenix"},
                                                  {L"版本", L"N2CN31WW"},
                                                  {L"发行日期", L"2021-03-04"}}));
  EXPECT_EQ(PairsOf(*response.boards[1]), (TPairs{{L"", L""},
                                                  {L"品牌", L"Phoenix"},
                                                  {L"版本", L"N2CN31WW"},
                                                  {L"发行日期", L"2021-03-04"},
                                                  {L"", L""},
                                                  {L"", L""},
                                                  {L"", L""},
                                                  {L"", L""}}));
  EXPECT_EQ(response.summary.mainBoard, L"Ostrel LNVNB161216");
}

// One board each: its product, temperature and serial number, with and without firmware.
struct TBoardCase {
  const wchar_t* product;
  const wchar_t* temperature;
  const wchar_t* serialNumber;
  bool firmware;
  const wchar_t* name;  // Pair 0, with the product that was kept.
  const wchar_t* shownTemperature;
  const wchar_t* shownSerialNumber;
};

class MainBoardRules : public testing::TestWithParam<TBoardCase> {};

TEST_P(MainBoardRules, DropImplausibleValues) {
  const TBoardCase& test = GetParam();
  const auto board = MakeCursor({{{L"Manufacturer", L"Maker"},
                                  {L"Product", test.product},
                                  {L"Temperature", test.temperature},
                                  {L"SerialNumber", test.serialNumber}}});
  CHardwareInfoResponse response;
  FillMainBoardItems(board.get(), test.firmware ? Firmware().get() : nullptr, response);

  ASSERT_EQ(response.boards.size(), test.firmware ? 2u : 1u);
  const TBoardItem& item = *response.boards[0];
  EXPECT_EQ(item[TBoardItem::kName].value, test.name);
  EXPECT_EQ(PairOf(item[TBoardItem::kProduct]), (TPair{L"型号", CStringW(test.name).Mid(6)}));
  EXPECT_EQ(PairOf(item[TBoardItem::kTemperature]), (TPair{L"主板温度", test.shownTemperature}));
  EXPECT_EQ(PairOf(item[TBoardItem::kSerialNumber]), (TPair{L"序列号", test.shownSerialNumber}));
}

INSTANTIATE_TEST_SUITE_P(Boards, MainBoardRules,
                         testing::Values(TBoardCase{L"INVALID", L"89", L"S1", true, L"Maker ", L"89", L"S1"},
                                         TBoardCase{L"Board INVALID 2", L"90", L"", true, L"Maker ", L"", L"PF2XYZ"},
                                         TBoardCase{L"{Board}", L"9", L"INVALID", true, L"Maker ", L"", L"PF2XYZ"},
                                         TBoardCase{L" Board", L"warm", L"INVALID", false, L"Maker ", L"", L""},
                                         TBoardCase{L"", L"", L"", false, L"Maker ", L"", L""},
                                         TBoardCase{L"9B", L" +10 C", L"S1", false, L"Maker 9B", L" +10 C", L"S1"},
                                         TBoardCase{L"zB", L"-50", L"invalid", false, L"Maker zB", L"", L"invalid"}));

TEST(MainBoardReport, HasNoFirmwareRecordWithoutABoard) {
  CHardwareInfoResponse response;
  FillMainBoardItems(nullptr, Firmware().get(), response);
  FillMainBoardItems(MakeCursor({}).get(), Firmware().get(), response);
  EXPECT_TRUE(response.boards.empty());
  EXPECT_EQ(response.summary.mainBoard, L"");
}

}  // namespace
