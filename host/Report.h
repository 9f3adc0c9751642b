#pragma once

#include <span>
#include <vector>

#include "PluginApi/HardwareInfoResponse.h"

// For people: aligned columns.
CStringW FormatAsText(const CResponse& response);

// For programs: one line.
CStringW FormatAsJson(const CResponse& response);

// The response as that class, when its type name says so.
template <typename Response>
const Response* ResponseCast(const CResponse& response) {
  return response.typeName.EqualsNoCase(Response::kTypeName) ? static_cast<const Response*>(&response) : nullptr;
}

// What a response says about its category, whichever that is.
struct TCategoryView {
  explicit TCategoryView(const CHardwareInfoResponse& response) {
    VisitCategory(response.category, [&](auto summaryMember, auto itemsMember) {
      summary = response.summary.*summaryMember;
      for (const auto& item : response.*itemsMember) records.emplace_back(item->pairs);
    });
  }

  CStringW summary;
  std::vector<std::span<const TItemPair>> records;
};
