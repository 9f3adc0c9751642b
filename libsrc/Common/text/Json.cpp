#include "Common/text/Json.h"

#include <json/reader.h>
#include <json/writer.h>

#include "Common/text/Convert.h"

namespace {

std::optional<CStringW> Widen(const std::optional<std::string>& text) {
  return text ? std::optional(Utf8ToWide(*text)) : std::nullopt;
}

}  // namespace

std::optional<CJsonView> CJsonView::Parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto root = std::make_shared<Json::Value>();
  try {
    if (!Json::Reader().parse(text.data(), text.data() + text.size(), *root, false)) return std::nullopt;
  } catch (const Json::Exception&) {
    return std::nullopt;
  }
  CJsonView view;
  view.m_value = std::move(root);
  return view;
}

CJsonView CJsonView::Child(const Json::Value* child) const {
  CJsonView view;
  view.m_value = {m_value, child};
  return view;
}

CJsonView CJsonView::operator[](std::string_view member) const {
  return IsObject() ? Child(Value().find(member.data(), member.data() + member.size())) : CJsonView();
}

CJsonView CJsonView::At(unsigned index) const { return IsArray() ? Child(&Value()[index]) : CJsonView(); }

std::vector<CJsonView> CJsonView::Elements() const {
  std::vector<CJsonView> elements;
  if (!IsArray()) return elements;
  for (const Json::Value& element : Value()) elements.push_back(Child(&element));
  return elements;
}

std::vector<std::string> CJsonView::MemberNames() const {
  return IsObject() ? Value().getMemberNames() : std::vector<std::string>();
}

std::optional<std::string> CJsonView::Text() const { return Value().isString() ? AsText() : std::nullopt; }

std::optional<CStringW> CJsonView::WideText() const { return Widen(Text()); }

std::optional<int> CJsonView::Int() const { return Value().isInt() ? AsInt() : std::nullopt; }

std::optional<int64_t> CJsonView::Int64() const {
  return Value().isInt64() ? std::optional<int64_t>(Value().asInt64()) : std::nullopt;
}

std::optional<bool> CJsonView::Bool() const { return Value().isBool() ? AsBool() : std::nullopt; }

std::optional<std::string> CJsonView::AsText() const {
  if (IsNull() || !Value().isConvertibleTo(Json::stringValue)) return std::nullopt;
  return Value().asString();
}

std::optional<CStringW> CJsonView::AsWideText() const { return Widen(AsText()); }

std::optional<int> CJsonView::AsInt() const {
  if (IsNull() || !Value().isConvertibleTo(Json::intValue)) return std::nullopt;
  return Value().asInt();
}

std::optional<bool> CJsonView::AsBool() const {
  if (IsNull() || !Value().isConvertibleTo(Json::booleanValue)) return std::nullopt;
  return Value().asBool();
}

std::string WriteJson(const Json::Value& value) { return Json::FastWriter().write(value); }

std::string EscapeJson(std::string_view text) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string escaped;
  for (const unsigned char byte : text) {
    if (byte < 0x20) {
      escaped += {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
      continue;
    }
    if (byte == '"' || byte == '\\') escaped += '\\';
    escaped += static_cast<char>(byte);
  }
  return escaped;
}
