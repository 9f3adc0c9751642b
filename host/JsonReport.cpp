// Written by hand, since jsoncpp would sort the members and escape every Chinese character.

#include <array>

#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "host/Report.h"

namespace {

// EscapeJson works on UTF-8, hence the trip there and back. The outer quotes are added last, or
// they would be escaped too.
CStringW Quote(const CStringW& text) { return L"\"" + Utf8ToWide(EscapeJson(WideToUtf8(text))) + L"\""; }

template <typename Range, typename Formatter>
CStringW Join(const Range& elements, Formatter format) {
  CStringW joined;
  for (const auto& element : elements) {
    // An empty text means that no element came before, which holds because each formatter used
    // here returns at least its quotes or brackets.
    if (!joined.IsEmpty()) joined += L',';
    joined += format(element);
  }
  return joined;
}

CStringW FormatEntry(const TTextMap::value_type& entry) { return Quote(entry.first) + L":" + Quote(entry.second); }

CStringW FormatPair(const TItemPair& pair) { return FormatText(L"[%s,%s]", Quote(pair.label), Quote(pair.value)); }

CStringW FormatRecord(std::span<const TItemPair> pairs) { return L"[" + Join(pairs, FormatPair) + L"]"; }

}  // namespace

CStringW FormatAsJson(const CResponse& response) {
  // The object stays open here so that a branch below can append members, each starting with its
  // own comma; the return closes it.
  CStringW line = FormatText(LR"({"type":%s,"status":%d,"code":%d,"data":{%s})", Quote(response.typeName),
                             response.status, response.code, Join(response.data, FormatEntry));

  if (const auto* hardware = ResponseCast<CHardwareInfoResponse>(response)) {
    const TCategoryView view(*hardware);
    line += FormatText(LR"(,"category":%d,"summary":%s,"items":[%s])", hardware->category, Quote(view.summary),
                       Join(view.records, FormatRecord));
  } else if (const auto* state = ResponseCast<CRealTimeStateResponse>(response)) {
    const TDiskRealTimeInfo& disk = state->disk;
    // The values carry no names in the output, so a consumer tells them apart by this order alone.
    const std::array values{disk.totalSize, disk.powerOnHours, disk.temperature, disk.usedRatio, disk.usedSize};
    line += FormatText(LR"(,"disk":[%s])", Join(values, Quote));
  }
  return line + L"}\n";
}
