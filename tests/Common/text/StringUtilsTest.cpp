#include <climits>

#include <gmock/gmock.h>

#include "Common/text/StringUtils.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(DaysFrom1900, CountsWholeYearsAndMonths) {
  const struct {
    uint32_t year, month;
    int days;
  } cases[] = {
      {1900, 1, 0},
      {1900, 3, 59},     // 1900 is no leap year.
      {2000, 3, 36584},  // 2000 is one.
      {2024, 12, 45625},
      {1899, 5, 120},  // Only the months of a year before 1900 count.
      {2023, 13, 45290},
      {2023, 0, 44925},
      {2023, UINT32_MAX, 45290},  // Months past the table count as the whole year.
      {UINT32_MAX, 1, INT_MAX},   // At once, and still the largest.
      {10'000'000, 6, INT_MAX},
  };
  for (const auto& [year, month, days] : cases) EXPECT_EQ(DaysFrom1900(year, month), days) << year << "-" << month;
}

TEST(SplitString, KeepsTheNonEmptyPiecesBetweenWholeDelimiters) {
  const struct {
    const wchar_t* text;
    const wchar_t* delimiter;
    bool result;
    std::vector<CStringW> pieces;
  } cases[] = {
      {L"a;;b;", L";", true, {L"a", L"b"}},
      {L"", L";", true, {}},
      {L"a;b", L"", false, {}},
      {L"a||b|c||", L"||", true, {L"a", L"b|c"}},
      {L"名称;值", L";", true, {L"名称", L"值"}},
      {L"A;a", L"a", true, {L"A;"}},
      {L"xaaa", L"aa", true, {L"x"}},  // What overlaps the appended delimiter is dropped.
  };
  for (const auto& [text, delimiter, result, expected] : cases) {
    std::vector<CStringW> pieces = {L"old"};
    EXPECT_EQ(SplitString(text, delimiter, pieces), result) << text;
    EXPECT_EQ(pieces, expected) << text;
  }
}

TEST(SplitString, StopsAfterHalfAMillionPieces) {
  CStringW text;
  for (int piece = 0; piece < 500'001; ++piece) text += L"x;";
  std::vector<CStringW> pieces;
  EXPECT_FALSE(SplitString(text, L";", pieces));
  EXPECT_EQ(pieces.size(), 500'000u);
}

TEST(UrlCoding, EncodesUtf8AndWhiteSpaceAsTheServicesExpect) {
  EXPECT_EQ(UrlEncode(L"a b~"), L"a%20b%7E");
  EXPECT_EQ(UrlEncode(L"\t\n\v\f\r"), L"%20%20%20%20%20");
  EXPECT_EQ(UrlEncode(L"é中"), L"%C3%A9%E4%B8%AD");
  EXPECT_EQ(UrlEncode(L"AZaz09!'()*-._"), L"AZaz09!'()*-._");
  EXPECT_EQ(UrlEncode(L"+/?&=%\""), L"%2B%2F%3F%26%3D%25%22");
  int unreserved = 0;
  for (int byte = 0; byte < 256; ++byte) unreserved += IsUrlUnreserved(static_cast<unsigned char>(byte));
  EXPECT_EQ(unreserved, 26 + 26 + 10 + 8);
}

TEST(UrlCoding, DecodesEscapesAndPlusSigns) {
  const struct {
    const wchar_t* text;
    const wchar_t* decoded;
  } cases[] = {
      {L"a+b%41%4a", L"a bAJ"},
      {L"%E4%B8%AD%c3%a9", L"中é"},
      {L"%G1%80%80%80", L"\U00040000"},  // A bad first digit acts as F: F1 80 80 80.
      {L"%4G-", L"\uFFFD-"},             // A bad second digit gives 0xFF.
      {L"100%", L"100%"},                // No escape follows: the rest stays.
      {L"%4", L"%4"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(UrlDecode(text), decoded) << text;
}

// The coding is UTF-8 whatever the code page.
TEST(UrlCoding, IsTheSameInCp936) {
  EXPECT_EQ(UrlEncode(L"中文 a"), L"%E4%B8%AD%E6%96%87%20a");
  EXPECT_EQ(UrlDecode(L"%E4%B8%AD%E6%96%87+a"), L"中文 a");
}

}  // namespace
