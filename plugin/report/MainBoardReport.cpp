#include "Common/system/Logger.h"
#include "plugin/report/CategoryReports.h"
#include "plugin/report/PropertyNumbers.h"

namespace {

// What firmware writes into a field that it could not fill.
constexpr wchar_t kInvalidMark[] = L"INVALID";

// A product that begins outside '0'..'z' is firmware garbage rather than a name.
constexpr wchar_t kFirstProductCharacter = L'0';
constexpr wchar_t kLastProductCharacter = L'z';

// Degrees Celsius that a board's sensor can plausibly read.
constexpr int kLowestBoardTemperature = 10;
constexpr int kHighestBoardTemperature = 89;

CStringW KeptProduct(const CStringW& product) {
  if (product.IsEmpty() || product.Contains(kInvalidMark)) return {};
  const wchar_t first = product[0];
  LOG_INFO(L"bios product len is %d,buf is %d", product.GetLength(), static_cast<int>(first));
  return first >= kFirstProductCharacter && first <= kLastProductCharacter ? product : CStringW();
}

CStringW KeptTemperature(const CStringW& temperature) {
  if (temperature.IsEmpty()) return {};
  const int degrees = LeadingInteger(temperature);
  return degrees >= kLowestBoardTemperature && degrees <= kHighestBoardTemperature ? temperature : CStringW();
}

std::unique_ptr<TBoardItem> MakeBoardItem(const CResourceIterator& board) {
  auto item = std::make_unique<TBoardItem>();
  TBoardItem& record = *item;
  const CStringW maker = board.GetValue(L"Manufacturer");
  const CStringW product = KeptProduct(board.GetValue(L"Product"));
  const CStringW serialNumber = board.GetValue(L"SerialNumber");
  record[TBoardItem::kMaker] = {L"品牌", maker};
  record[TBoardItem::kProduct] = {L"型号", product};
  record[TBoardItem::kSerialNumber] = {L"序列号", serialNumber.Contains(kInvalidMark) ? CStringW() : serialNumber};
  record[TBoardItem::kTemperature] = {L"主板温度", KeptTemperature(board.GetValue(L"Temperature"))};
  // A dropped product leaves the blank behind the maker; receivers expect it.
  record[TBoardItem::kName] = {L"主板名称", maker + L" " + product};
  return item;
}

// The firmware's three values also go to the board record, which borrows its serial number when it has none.
std::unique_ptr<TBoardItem> MakeFirmwareItem(const CResourceIterator& firmware, TBoardItem& board) {
  auto item = std::make_unique<TBoardItem>();
  TBoardItem& record = *item;
  record[TBoardItem::kFirmwareMaker] = {L"品牌", firmware.GetValue(L"Manufacturer")};
  record[TBoardItem::kFirmwareVersion] = {L"版本", firmware.GetValue(L"SMBIOSBIOSVersion")};
  record[TBoardItem::kFirmwareDate] = {L"发行日期", firmware.GetValue(L"ReleaseDate")};
  board[TBoardItem::kFirmwareMakerCopy] = record[TBoardItem::kFirmwareMaker];
  board[TBoardItem::kFirmwareVersionCopy] = record[TBoardItem::kFirmwareVersion];
  board[TBoardItem::kFirmwareDateCopy] = record[TBoardItem::kFirmwareDate];
  if (board[TBoardItem::kSerialNumber].value.IsEmpty()) {
    board[TBoardItem::kSerialNumber].value = firmware.GetValue(L"SerialNumber");
  }
  return item;
}

}  // namespace

void FillMainBoardItems(CResourceIterator* board, CResourceIterator* firmware, CHardwareInfoResponse& response) {
  if (!board || !board->MoveNext()) return;
  response.boards.push_back(MakeBoardItem(*board));
  TBoardItem& boardItem = *response.boards.front();
  response.summary.mainBoard = boardItem[TBoardItem::kName].value;

  if (!firmware || !firmware->MoveNext()) return;
  response.boards.push_back(MakeFirmwareItem(*firmware, boardItem));
}

void ReportMainBoard(CSystemResourceRetrieval& session, CHardwareInfoResponse& response) {
  CResourceIterator* const board = session.RetrieveBaseBoard();
  FillMainBoardItems(board, session.RetrieveBIOS(), response);
}
