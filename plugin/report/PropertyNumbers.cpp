#include "plugin/report/PropertyNumbers.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

int LeadingInteger(const CStringW& text) { return static_cast<int>(std::wcstol(text, nullptr, 10)); }

double LeadingNumber(const CStringW& text) {
  // Only the decimal form is cut out and converted: the C library would also read "0x1p4" and "inf".
  const std::wstring_view view = text.View();
  size_t end = 0;
  const auto skip = [&](auto isPart) {
    const size_t start = end;
    while (end < view.size() && isPart(view[end])) ++end;
    return end > start;
  };
  const auto skipOne = [&](std::wstring_view characters) {
    if (end >= view.size() || characters.find(view[end]) == std::wstring_view::npos) return false;
    ++end;
    return true;
  };

  skip([](wchar_t c) { return std::iswspace(c) != 0; });
  const size_t first = end;
  skipOne(L"+-");
  bool digits = skip(IsDigit);
  if (skipOne(L".")) digits = skip(IsDigit) || digits;
  if (!digits) return 0;
  const size_t mantissaEnd = end;
  if (skipOne(L"eE")) {
    skipOne(L"+-");
    if (!skip(IsDigit)) end = mantissaEnd;
  }
  return std::wcstod(std::wstring(view.substr(first, end - first)).c_str(), nullptr);
}
