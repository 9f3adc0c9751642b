#include <clocale>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Common/text/LString.h"

namespace {

using bvrk::basiclibrary::FormatWide;
using bvrk::basiclibrary::LString;
using bvrk::basiclibrary::LWString;

std::wstring Text(const LWString& text) { return std::wstring(text.View()); }
std::string Text(const LString& text) { return std::string(text.View()); }

TEST(LString, CopiesShareUntilOneOfThemChanges) {
  LWString original = L"disk";
  const wchar_t* const characters = original.Data();
  LWString copy = original;
  EXPECT_EQ(copy.Data(), characters);

  copy += L" 0";
  EXPECT_EQ(Text(original), L"disk");
  EXPECT_EQ(original.Data(), characters);
  EXPECT_NE(copy.Data(), characters);
  EXPECT_EQ(Text(copy), L"disk 0");

  // A shared string that is assigned gets characters of its own too.
  LWString other = original;
  other = L"ssd!";
  EXPECT_EQ(Text(original), L"disk");
  EXPECT_NE(other.Data(), characters);

  // Appending a string to itself, in place and when it must grow.
  LString twice = "ab";
  twice += twice;
  twice += twice;
  EXPECT_EQ(Text(twice), "abababab");
}

TEST(LString, AssignmentWritesInPlaceWhenItMay) {
  LWString text = L"abcdef";
  const wchar_t* const characters = text.Data();
  text = L"abcdef";
  EXPECT_EQ(text.Data(), characters);
  text = L"xyz";
  EXPECT_EQ(text.Data(), characters);
  EXPECT_EQ(Text(text), L"xyz");
  text = text.Data() + 1;  // A text inside its own characters.
  EXPECT_EQ(Text(text), L"yz");

  LWString reserved = LWString::WithCapacity(40);
  EXPECT_TRUE(reserved.IsEmpty());
  EXPECT_EQ(reserved.Data(), nullptr);
  reserved = L"first";
  const wchar_t* const block = reserved.Data();
  reserved = L"a longer text that still fits";
  EXPECT_EQ(reserved.Data(), block);

  // Appending to an empty string shares, and drops the reserved room.
  const LWString appended = L"shared";
  LWString empty = LWString::WithCapacity(40);
  empty += appended;
  EXPECT_EQ(empty.Data(), appended.Data());

  text = nullptr;
  EXPECT_EQ(text.Data(), nullptr);
  text = L"";
  EXPECT_TRUE(text.IsEmpty());
}

TEST(LString, BuildsFromCountsAndNumbers) {
  EXPECT_EQ(Text(LWString(L"abcdef", 3)), L"abc");
  EXPECT_EQ(Text(LWString(L"ab", 10)), L"ab");
  EXPECT_TRUE(LWString(L"ab", -1).IsEmpty());
  EXPECT_TRUE(LString(nullptr, 4).IsEmpty());
  EXPECT_EQ(Text(LString(-2147483647 - 1)), "-2147483648");
  LWString number = L"n=";
  number += 42;
  EXPECT_EQ(Text(number), L"n=42");
  EXPECT_EQ(Text(LString("a") + LString("b")), "ab");
  EXPECT_EQ(Text(LWString() + L"b"), L"b");
  EXPECT_EQ(Text(LWString(L"Win").Append(L"dows")), L"Windows");
}

TEST(LString, DerivesPartsAsTheCallersExpect) {
  const LWString abcdef = L"abcdef";
  EXPECT_EQ(Text(abcdef.Mid(-3)), L"abcdef");
  EXPECT_EQ(Text(abcdef.Mid(4)), L"ef");
  EXPECT_TRUE(abcdef.Mid(6).IsEmpty());
  EXPECT_TRUE(abcdef.DropRight(0).IsEmpty());
  EXPECT_EQ(Text(abcdef.DropRight(2)), L"abcd");
  EXPECT_TRUE(abcdef.DropRight(9).IsEmpty());

  struct {
    int pos;
    int count;
    const wchar_t* text;
    const wchar_t* expected;
  } const replacements[] = {
      {4, 10, L"XY", L"abcdXY"},  {0, 6, L"", L""},         {-1, 2, L"_", L"_cdef"},
      {2, 0, L"12", L"ab12cdef"}, {9, 1, L"!", L"abcdef!"}, {1, 2147483647, nullptr, L"a"},
      {40, 0, L"!", L"abcdef!"},
  };
  for (const auto& replacement : replacements) {
    EXPECT_EQ(Text(abcdef.Replace(replacement.pos, replacement.count, replacement.text)), replacement.expected)
        << replacement.pos << ", " << replacement.count;
  }
  EXPECT_EQ(Text(abcdef), L"abcdef");

  EXPECT_EQ(Text(LWString(L"Windows 7 Service Pack 1, Service Pack Service Pack 2").StripServicePack()),
            L"Windows 7 1, 2");
  EXPECT_EQ(Text(LWString(L"  \t\r\nvalue \v\f").Trim()), L"value");
  EXPECT_EQ(Text(LString(" a b ").TrimLeft()), "a b ");
  EXPECT_EQ(Text(LString(" a b ").TrimRight()), " a b");
  EXPECT_TRUE(LWString(L" \t ").Trim().IsEmpty());

  const LWString path = L"a/b/c";
  EXPECT_EQ(path.FindSlash(), 1);
  EXPECT_EQ(path.ReverseFindSlash(), 3);
  EXPECT_EQ(Text(path.AfterLastSlash()), L"c");
  EXPECT_EQ(Text(LWString(L"plain").AfterLastSlash()), L"plain");
  EXPECT_EQ(LWString().FindSlash(), -1);
  EXPECT_EQ(path.Find(2, L"/"), 3);
  EXPECT_EQ(path.Find(-5, L"a"), 0);
  EXPECT_EQ(path.Find(5, L"c"), -1);
  EXPECT_EQ(path.Find(0, L""), -1);
  EXPECT_EQ(LString("x.y.z").Find(".z"), 3);
  EXPECT_EQ(LString("x.y.z").Find(nullptr), -1);
  EXPECT_EQ(LString().Find("x"), -1);

  EXPECT_EQ(Text(LString("Model: a/b|c?").ToUpper().RemoveInvalidFileNameChars()), "MODEL ABC");
}

TEST(LString, ReadsNumbersAsTheDriversWriteThem) {
  struct {
    const wchar_t* text;
    int expected;
  } const numbers[] = {
      {L" \t-42", -42}, {L"12.5", 12}, {L"12a", 0}, {L"-", 0},          {L"007", 7},
      {L"1,000", 0},    {L"+5", 0},    {L"", 0},    {L"4294967297", 1}, {L"-2147483648", -2147483647 - 1},
  };
  for (const auto& number : numbers) {
    EXPECT_EQ(LWString(number.text).ToInt(), number.expected) << std::wstring(number.text).size();
    const std::string narrow(number.text, number.text + std::wcslen(number.text));
    EXPECT_EQ(LString(narrow.c_str()).ToInt(), number.expected) << narrow;
  }
}

TEST(LString, ComparesOrdinallyAndOrdersMaps) {
  EXPECT_EQ(LWString().Compare(nullptr), 0);
  EXPECT_EQ(LWString().Compare(L"a"), -1);
  EXPECT_EQ(LWString(L"a").Compare(L""), 1);
  EXPECT_EQ(LWString(L"a").Compare(L"B"), 1);
  EXPECT_EQ(LWString(L"ab").Compare(L"abc"), -1);
  EXPECT_EQ(LWString(L"\uFFFF").Compare(L"a"), 1);  // Unsigned.
  const LWString same = L"Name";
  EXPECT_EQ(same.Compare(same.Data()), 0);

  std::map<LWString, LWString> properties;
  properties.emplace(L"Size", L"1");
  properties.emplace(L"Model", L"2");
  properties.emplace(L"model", L"3");
  properties.emplace(L"Size", L"4");  // The first value stays.
  std::wstring keys;
  for (const auto& [key, value] : properties) keys += Text(key) + L"=" + Text(value) + L";";
  EXPECT_EQ(keys, L"Model=2;Size=1;model=3;");
}

TEST(LString, FormatsBoundedWideText) {
  wchar_t buffer[8];
  EXPECT_EQ(FormatWide(buffer, 8, L"%s:%d", L"ab", 12), 5);
  EXPECT_STREQ(buffer, L"ab:12");
  EXPECT_EQ(FormatWide(buffer, 8, L"%s", L"far too long"), -1);
  EXPECT_EQ(buffer[7], L'\0');
  EXPECT_EQ(FormatWide(buffer, 0, L"x"), -1);
}

TEST(LString, CopiesMayBeReleasedOnManyThreads) {
  const LWString shared = L"shared by every thread";
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&shared] {
      for (int copy = 0; copy < 20000; ++copy) {
        LWString mine = shared;
        if (copy % 1000 == 0) mine += L"!";
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // A lost count would have freed the characters under it, or left the copy below writing in place.
  LWString last = shared;
  last += L".";
  EXPECT_EQ(Text(shared), L"shared by every thread");
}

TEST(LString, NarrowTextConvertsInTheUsersCodePageAndLeavesTheLocale) {
  // Another thread's locale, which the conversion must not reset to "C".
  const std::string before = std::setlocale(LC_CTYPE, "");
  ASSERT_NE(before, "C");
  EXPECT_EQ(Text(LWString("caf\xE9 \x80", 10)), L"café €");
  EXPECT_EQ(Text(LWString("abc", 2)), L"ab");
  EXPECT_TRUE(LWString("", 3).IsEmpty());
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

TEST(LString, TwoByteCharactersStayWholeInCp936) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  EXPECT_EQ(Text(LWString("\xD6\xD0\xCE\xC4", 4)), L"中文");
  EXPECT_EQ(Text(LWString("\xD6\xD0\xCE\xC4", 3)).substr(0, 1), L"中");
  EXPECT_GE(LWString("a\x81", 2).Length(), 1);  // A lead byte without its second byte.
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);

  // Two characters whose second bytes are a backslash and a "y".
  const LString mixed =
      "a\x81\x5C"
      "b\x81y";
  EXPECT_EQ(Text(mixed.RemoveInvalidFileNameChars()),
            "a\x81\x5C"
            "b\x81y");
  EXPECT_EQ(Text(mixed.ToUpper()),
            "A\x81\x5C"
            "B\x81y");
  EXPECT_EQ(mixed.Find("\\"), -1);
  EXPECT_EQ(mixed.Find("b"), 3);
  EXPECT_EQ(Text(LString("x\\y").RemoveInvalidFileNameChars()), "xy");
}

}  // namespace
