#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "Platform/CStringW.h"

// Reads JSON that someone else wrote. jsoncpp throws when a value has another type than the reader
// expects; here such a value counts as absent, and every path into an absent value is absent too.
// A view keeps its document alive.
class CJsonView {
 public:
  CJsonView() = default;

  // Nothing for a text that is not JSON, or that nests deeper than the reader accepts.
  static std::optional<CJsonView> Parse(std::string_view text);
  static CJsonView ParseOrNull(std::string_view text) { return Parse(text).value_or(CJsonView()); }

  CJsonView operator[](std::string_view member) const;
  CJsonView At(unsigned index) const;
  std::vector<CJsonView> Elements() const;       // None unless this is an array.
  std::vector<std::string> MemberNames() const;  // Sorted; none unless this is an object.

  bool IsNull() const { return Value().isNull(); }  // Absent, or JSON's null.
  bool IsObject() const { return Value().isObject(); }
  bool IsArray() const { return Value().isArray(); }

  // The value when it is of that very kind.
  std::optional<std::string> Text() const;
  std::optional<CStringW> WideText() const;
  std::optional<int> Int() const;
  std::optional<int64_t> Int64() const;
  std::optional<bool> Bool() const;

  // The value when it is not null and jsoncpp can convert it: 12 reads as "12", true as 1, 2.5 as 2.
  std::optional<std::string> AsText() const;
  std::optional<CStringW> AsWideText() const;
  std::optional<int> AsInt() const;
  std::optional<bool> AsBool() const;

 private:
  const Json::Value& Value() const { return m_value ? *m_value : Json::Value::nullSingleton(); }
  CJsonView Child(const Json::Value* child) const;

  std::shared_ptr<const Json::Value> m_value;
};

// One line with the members in ascending order, ending in a line feed. Texts must be UTF-8.
std::string WriteJson(const Json::Value& value);

// What stands between the quotes of a JSON string. Only quotes, backslashes and control characters change.
std::string EscapeJson(std::string_view text);
