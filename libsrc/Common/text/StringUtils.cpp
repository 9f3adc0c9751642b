#include "Common/text/StringUtils.h"

#include <string_view>

#include "Common/text/Convert.h"

bool IsUrlUnreserved(unsigned char byte) {
  const bool alphanumeric =
      (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
  return alphanumeric || std::string_view("!'()*-._").find(static_cast<char>(byte)) != std::string_view::npos;
}

CStringW UrlEncode(const CStringW& text) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  CStringW encoded;
  for (const unsigned char byte : WideToUtf8(text)) {
    if (IsUrlUnreserved(byte)) {
      encoded += static_cast<wchar_t>(byte);
    } else if (std::string_view(" \t\n\v\f\r").find(static_cast<char>(byte)) != std::string_view::npos) {
      encoded += L"%20";
    } else {
      encoded += L'%';
      encoded += static_cast<wchar_t>(kDigits[byte >> 4]);
      encoded += static_cast<wchar_t>(kDigits[byte & 15]);
    }
  }
  return encoded;
}
