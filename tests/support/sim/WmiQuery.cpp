#include "tests/support/sim/WmiQuery.h"

#include <cwctype>

#include "tests/support/sim/Machine.h"

namespace {

// Reads the query from left to right; every reader answers whether it found what it reads.
class CWqlReader {
 public:
  explicit CWqlReader(std::wstring_view text) : m_text(text) {}

  bool AtEnd() {
    SkipBlanks();
    return m_position == m_text.size();
  }

  bool Symbol(wchar_t symbol) {
    SkipBlanks();
    if (m_position == m_text.size() || m_text[m_position] != symbol) return false;
    ++m_position;
    return true;
  }

  std::optional<std::wstring> Name() {
    SkipBlanks();
    const size_t start = m_position;
    while (m_position < m_text.size() && (std::iswalnum(m_text[m_position]) || m_text[m_position] == L'_')) {
      ++m_position;
    }
    if (start == m_position || std::iswdigit(m_text[start])) return std::nullopt;
    return std::wstring(m_text.substr(start, m_position - start));
  }

  bool Keyword(std::wstring_view keyword) {
    const size_t start = m_position;
    const std::optional<std::wstring> name = Name();
    if (name && sim::EqualsNoCase(*name, keyword)) return true;
    m_position = start;
    return false;
  }

  std::optional<sim::TWqlQuery::TLiteral> Literal() {
    SkipBlanks();
    if (m_position == m_text.size()) return std::nullopt;
    const wchar_t first = m_text[m_position];
    if (first == L'\'' || first == L'"') return QuotedText(first);
    if (Keyword(L"TRUE")) return true;
    if (Keyword(L"FALSE")) return false;
    const size_t start = m_position;
    if (first == L'-') ++m_position;
    while (m_position < m_text.size() && std::iswdigit(m_text[m_position])) ++m_position;
    if (m_position == start || (first == L'-' && m_position == start + 1)) return std::nullopt;
    return std::stoll(std::wstring(m_text.substr(start, m_position - start)));
  }

 private:
  void SkipBlanks() {
    while (m_position < m_text.size() && std::iswspace(m_text[m_position])) ++m_position;
  }

  std::optional<sim::TWqlQuery::TLiteral> QuotedText(wchar_t quote) {
    std::wstring text;
    for (++m_position; m_position < m_text.size(); ++m_position) {
      wchar_t character = m_text[m_position];
      if (character == quote) {
        ++m_position;
        return text;
      }
      if (character == L'\\') {
        if (++m_position == m_text.size()) break;
        character = m_text[m_position];
      }
      text += character;
    }
    return std::nullopt;  // No closing quote.
  }

  std::wstring_view m_text;
  size_t m_position = 0;
};

}  // namespace

namespace sim {

std::optional<TWqlQuery> ParseWql(std::wstring_view text) {
  CWqlReader reader(text);
  TWqlQuery query;
  if (!reader.Keyword(L"SELECT")) return std::nullopt;
  if (!reader.Symbol(L'*')) {
    do {
      const std::optional<std::wstring> property = reader.Name();
      if (!property) return std::nullopt;
      query.properties.push_back(*property);
    } while (reader.Symbol(L','));
  }
  if (!reader.Keyword(L"FROM")) return std::nullopt;
  const std::optional<std::wstring> className = reader.Name();
  if (!className) return std::nullopt;
  query.className = *className;

  if (reader.Keyword(L"WHERE")) {
    do {
      const std::optional<std::wstring> property = reader.Name();
      if (!property || !reader.Symbol(L'=')) return std::nullopt;
      const std::optional<TWqlQuery::TLiteral> value = reader.Literal();
      if (!value) return std::nullopt;
      query.conditions.push_back({*property, *value});
    } while (reader.Keyword(L"AND"));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return query;
}

}  // namespace sim
