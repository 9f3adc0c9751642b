#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sim {

// A WQL query of the form that the machine answers:
//   SELECT * | Property [, Property]... FROM Class [WHERE Property = Literal [AND Property = Literal]...]
// A literal is a quoted text (single or double quotes, with backslash escapes), an integer, TRUE or FALSE.
struct TWqlQuery {
  using TLiteral = std::variant<std::wstring, long long, bool>;

  struct TCondition {
    std::wstring property;
    TLiteral value;
  };

  std::wstring className;
  std::vector<std::wstring> properties;  // Empty for every property.
  std::vector<TCondition> conditions;
};

// Nothing for a text that is not such a query.
std::optional<TWqlQuery> ParseWql(std::wstring_view text);

}  // namespace sim
