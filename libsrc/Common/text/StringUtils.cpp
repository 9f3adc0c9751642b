/*
 * Works out day numbers, splits text, and converts text to and from its percent-encoded form,
 * keeping no state between calls. Both URL conversions work on UTF-8 bytes and not on wide
 * characters, so one character outside ASCII takes several escapes: U+00E9 becomes "%C3%A9". The
 * encoder escapes a plus sign, because the decoder reads a bare one as a space.
 */
#include "Common/text/StringUtils.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "Common/text/Convert.h"

namespace {

constexpr uint32_t kFirstYear = 1900;
constexpr int kMonthsInYear = 12;
constexpr int kMonthDays[2][kMonthsInYear] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
constexpr int kMaxSplitPasses = 500'000;

bool IsLeapYear(uint64_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

// Leap years from 1 to the year, both included.
int64_t LeapYearsUpTo(int64_t year) { return year / 4 - year / 100 + year / 400; }

bool IsWhiteSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// 255 for a character that is no hexadecimal digit.
unsigned HexValue(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return 255;
}

}  // namespace

int DaysFrom1900(uint32_t year, uint32_t month) {
  int64_t days = 0;
  if (year > kFirstYear) {
    // Each year adds 365 days, and each leap year already completed adds one more. For March 2000
    // this gives 365 * 100 + (484 - 460) = 36524, and January and February then add 31 + 29 to
    // make 36584.
    days = 365 * int64_t{year - kFirstYear} + LeapYearsUpTo(year - 1) - LeapYearsUpTo(kFirstYear - 1);
  }
  const int(&lengths)[kMonthsInYear] = kMonthDays[IsLeapYear(year)];
  // Month 0 is taken like month 1, and the cap keeps the loop below inside the table.
  const uint32_t wholeMonths = std::min<uint32_t>(month > 0 ? month - 1 : 0, kMonthsInYear);
  for (uint32_t index = 0; index < wholeMonths; ++index) days += lengths[index];
  return static_cast<int>(std::min<int64_t>(days, INT_MAX));
}

bool SplitString(const CStringW& text, const CStringW& delimiter, std::vector<CStringW>& pieces) {
  pieces.clear();
  if (delimiter.IsEmpty()) return false;

  // The delimiter added at the end closes the last piece, so the loop needs no special case for
  // it: "a,,b" is searched as "a,,b," and gives "a" and "b".
  const std::wstring working = std::wstring(text.View()) + std::wstring(delimiter.View());
  std::wstring_view rest = working;
  for (int pass = 0; pass < kMaxSplitPasses; ++pass) {
    const size_t found = rest.find(delimiter.View());
    // Only a delimiter that overlaps itself leaves a rest without one; that rest is no piece.
    if (found == std::wstring_view::npos) return true;
    if (found > 0) pieces.emplace_back(rest.substr(0, found));
    rest.remove_prefix(found + delimiter.GetLength());
    if (rest.empty()) return true;
  }
  return false;
}

bool IsUrlUnreserved(unsigned char byte) {
  constexpr std::string_view kMarks = "!'()*-._";
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         kMarks.find(static_cast<char>(byte)) != std::string_view::npos;
}

CStringW UrlEncode(const CStringW& text) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  CStringW encoded;
  for (const char character : WideToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(character);
    if (IsUrlUnreserved(byte)) {
      encoded += static_cast<wchar_t>(byte);
    } else if (IsWhiteSpace(byte)) {
      // Tabs and line breaks come here too, and so decode as plain spaces.
      encoded += L"%20";
    } else {
      encoded += L'%';
      encoded += static_cast<wchar_t>(kHexDigits[byte >> 4]);
      encoded += static_cast<wchar_t>(kHexDigits[byte & 0xF]);
    }
  }
  return encoded;
}

CStringW UrlDecode(const CStringW& text) {
  const std::string bytes = WideToUtf8(text);
  std::string decoded;
  for (size_t index = 0; index < bytes.size(); ++index) {
    if (bytes[index] == '%' && index + 2 < bytes.size()) {
      // As the peers decode: a bad first digit acts as F, a bad second one gives 0xFF.
      const unsigned high = HexValue(bytes[index + 1]);
      const unsigned low = HexValue(bytes[index + 2]);
      // The mask drops what a bad first digit pushes past the byte: "%G1" gives 255 * 16 = 0xFF0,
      // masked to 0xF0, and ends as 0xF1, while "%4G" gives 0x40 | 0xFF = 0xFF.
      decoded += static_cast<char>(((high * 16) & 0xFF) | low);
      index += 2;
    } else {
      decoded += bytes[index] == '+' ? ' ' : bytes[index];
    }
  }
  return Utf8ToWide(decoded);
}
