#include <gtest/gtest.h>

#include "Common/text/Convert.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(Convert, Utf8GoesBothWaysAndReplacesWhatIsInvalid) {
  EXPECT_EQ(WideToUtf8(L"é名\U0001F50B"), "\xC3\xA9\xE5\x90\x8D\xF0\x9F\x94\x8B");
  EXPECT_EQ(Utf8ToWide("\xC3\xA9\xE5\x90\x8D\xF0\x9F\x94\x8B"), L"é名\U0001F50B");
  EXPECT_EQ(Utf8ToWide("a\xFFz"), L"a\uFFFDz");
  EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), L"a");
  EXPECT_EQ(Utf8ToWide(nullptr), L"");
  EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(Convert, AnsiIsWesternByDefault) {
  EXPECT_EQ(AnsiToWide("\xE9\x80"), L"é€");
  EXPECT_EQ(WideToThreadAnsi(L"é€"), "\xE9\x80");
}

TEST(Convert, AnsiIsChineseInCp936) {
  EXPECT_EQ(AnsiToWide("\xD6\xD0\xCE\xC4"), L"中文");
  EXPECT_EQ(WideToThreadAnsi(L"中文"), "\xD6\xD0\xCE\xC4");
}

}  // namespace
