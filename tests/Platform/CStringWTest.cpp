#include <climits>

#include <gtest/gtest.h>

#include "Platform/CStringW.h"
#include "tests/support/Sandbox.h"

namespace {

static_assert(sizeof(CStringW) == sizeof(void*));

TEST(CStringW, CopiesShareTheirTextUntilOneIsChanged) {
  const CStringW original = L" Text ";
  void (*const changes[])(CStringW&) = {
      [](CStringW& text) { text += L"!"; },      [](CStringW& text) { text.MakeUpper(); },
      [](CStringW& text) { text.MakeLower(); },  [](CStringW& text) { text.Trim(); },
      [](CStringW& text) { text.Remove(L'x'); }, [](CStringW& text) { text.GetBuffer(0)[0] = L'?'; },
  };
  for (const auto change : changes) {
    CStringW copy = original;
    EXPECT_TRUE(copy.GetString() == original.GetString());
    change(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(original, L" Text ");
  }
}

TEST(CStringW, ClipsPositionsAndCounts) {
  const CStringW text = L"abcdef";
  EXPECT_EQ(text.Mid(-3, 4), L"abcd");
  EXPECT_EQ(text.Mid(4, INT_MAX), L"ef");
  EXPECT_EQ(text.Mid(7), L"");
  EXPECT_EQ(text.Mid(2, -1), L"");
  EXPECT_EQ(text.Left(-1), L"");
  EXPECT_EQ(text.Right(2), L"ef");
  EXPECT_EQ(text.Right(99), text);
  EXPECT_EQ(text.Right(INT_MIN), L"");
  EXPECT_EQ(text.Find(L"cd", 2), 2);
  EXPECT_EQ(text.Find(L"cd", 3), -1);
  EXPECT_EQ(text.Find(L"a", -1), -1);
  EXPECT_EQ(text.Find(L""), 0);
  EXPECT_EQ(text[6], L'\0');
  EXPECT_THROW(text.GetAt(7), std::out_of_range);
}

TEST(CStringW, TrimsAndComparesWithoutCase) {
  EXPECT_EQ(CStringW(L"\t a b\r\n").Trim(), L"a b");
  EXPECT_EQ(CStringW(L"  ").Trim(), L"");
  EXPECT_EQ(CStringW(L"\\a\\\\").TrimRight(L'\\'), L"\\a");
  EXPECT_EQ(CStringW(L"显卡 Amd").MakeUpper(), L"显卡 AMD");
  EXPECT_TRUE(CStringW(L"Get-X").EqualsNoCase(L"gET-x"));
  EXPECT_LT(CStringW(L"B"), CStringW(L"a"));
}

TEST(CStringW, FormatsAsWindowsDoesAndMayBeItsOwnArgument) {
  CStringW text = L"宽 wide";
  text.Format(L"%s|%I64d|%lld|%.2f", text, -5'000'000'000LL, 1LL << 32, 2.5f);
  EXPECT_EQ(text, L"宽 wide|-5000000000|4294967296|2.50");

  text = L"ab";
  for (int round = 0; round < 12; ++round) text += text;
  EXPECT_EQ(text.GetLength(), 8192);
  EXPECT_EQ(FormatText(L"%s.", text).Right(5), L"abab.");
}

}  // namespace
