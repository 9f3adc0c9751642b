#include "Common/text/Convert.h"

#include <cstring>
#include <cwchar>

std::string WideToCodePage(UINT codePage, const wchar_t* text) {
  if (!text || !*text) return {};
  const int length = static_cast<int>(std::wcslen(text));
  const int size = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(size, '\0');
  WideCharToMultiByte(codePage, 0, text, length, result.data(), size, nullptr, nullptr);
  return result;
}

CStringW CodePageToWide(UINT codePage, const char* text) {
  if (!text || !*text) return {};
  const int size = static_cast<int>(std::strlen(text));
  const int length = MultiByteToWideChar(codePage, 0, text, size, nullptr, 0);
  CStringW result;
  MultiByteToWideChar(codePage, 0, text, size, result.GetBuffer(length), length);
  result.ReleaseBuffer(length);
  return result;
}

bool AnsiToWideBuffer(const char* text, std::unique_ptr<wchar_t[]>& buffer) {
  const CStringW wide = AnsiToWide(text);
  buffer = std::make_unique<wchar_t[]>(wide.GetLength() + 1);
  wide.View().copy(buffer.get(), wide.GetLength());
  return true;
}
