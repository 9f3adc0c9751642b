/*
 * Lays out a response as text for people. FormatAsText chooses by type: hardware goes by category,
 * the disk state has five fixed rows, and a response of another type shows its raw keys and values
 * under its type name. All three use FormatRows to align the values.
 */
#include <algorithm>
#include <string>

#include "host/Report.h"

namespace {

using TRows = std::vector<TItemPair>;

// By EHardwareItem.
constexpr const wchar_t* kCategoryTitles[] = {
    L"Unknown category", L"Processor", L"Main board",   L"Memory",     L"Disk",
    L"Display adapter",  L"Monitor",   L"Network card", L"Sound card", L"Battery"};

// A memory record comes without labels. By position.
constexpr const wchar_t* kMemoryLabels[] = {L"",          L"品牌",          L"插槽",       L"类型",
                                            L"容量 (GB)", L"数据宽度",      L"频率 (MHz)", L"当前频率 (MHz)",
                                            L"",          L"插槽容量 (GB)", L"板载"};

// Chinese characters and full-width punctuation take two columns.
int GetColumnCount(const CStringW& text) {
  // A wide character counts once in the length and once more here: "容量 (GB)" has 7 characters, 2
  // of them wide, so it takes 9 columns.
  const auto isWide = [](wchar_t c) { return (c >= 0x2E80 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF60); };
  return text.GetLength() + std::ranges::count_if(text.View(), isWide);
}

CStringW FormatRows(const TRows& rows) {
  int labelColumns = 0;
  for (const TItemPair& row : rows) labelColumns = std::max(labelColumns, GetColumnCount(row.label));

  CStringW text;
  for (const TItemPair& row : rows) {
    // The maximum was taken over these same rows, so the difference cannot be negative, which
    // would become a huge length.
    const std::wstring padding(labelColumns - GetColumnCount(row.label), L' ');
    // Trimming turns the empty row between devices into a truly empty line.
    text += FormatText(L"  %s%s  %s", row.label, padding.c_str(), row.value).TrimRight() + L"\n";
  }
  return text;
}

CStringW FormatCategory(const CHardwareInfoResponse& response) {
  const TCategoryView view(response);
  TRows rows;
  for (const auto& record : view.records) {
    if (!rows.empty()) rows.emplace_back();  // A blank line between devices.
    for (size_t position = 0; position < record.size(); ++position) {
      TItemPair row = record[position];
      // Labels go by the position in the whole record, so empty values are dropped only
      // afterwards; dropping them earlier would shift the later labels. The table covers positions
      // 0 to 10.
      if (response.category == Memory_Item) row.label = kMemoryLabels[position];
      if (!row.value.IsEmpty()) rows.push_back(row);
    }
  }

  const auto index = static_cast<size_t>(response.category);
  // A category beyond the table takes entry 0, and so does a negative one, which the cast to
  // size_t makes huge.
  CStringW title = kCategoryTitles[index < std::size(kCategoryTitles) ? index : 0];
  if (!view.summary.IsEmpty()) title += L": " + view.summary;
  return title.TrimRight() + L"\n" + (rows.empty() ? CStringW(L"  none found\n") : FormatRows(rows)) + L"\n";
}

CStringW FormatDiskState(const TDiskRealTimeInfo& disk) {
  return L"System disk\n" + FormatRows({{L"Size", disk.totalSize},
                                        {L"Used", disk.usedSize},
                                        {L"Used (%)", disk.usedRatio},
                                        {L"Powered on", disk.powerOnHours},
                                        {L"Temperature", disk.temperature}});
}

}  // namespace

CStringW FormatAsText(const CResponse& response) {
  if (const auto* hardware = ResponseCast<CHardwareInfoResponse>(response)) return FormatCategory(*hardware);
  if (const auto* state = ResponseCast<CRealTimeStateResponse>(response)) return FormatDiskState(state->disk);

  TRows rows;
  for (const auto& [key, value] : response.data) rows.push_back({key, value});
  return response.typeName + L"\n" + FormatRows(rows);
}
