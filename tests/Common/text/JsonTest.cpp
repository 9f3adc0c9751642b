#include <gtest/gtest.h>

#include "Common/text/Json.h"

namespace {

TEST(JsonView, AValueOfAnotherKindIsAbsent) {
  const CJsonView root = CJsonView::ParseOrNull(R"({"n":12,"r":2.5,"t":"7","big":5000000000,"list":[true],"o":{}})");
  EXPECT_EQ(root["n"].Int(), 12);
  EXPECT_EQ(root["n"].AsText(), "12");
  EXPECT_EQ(root["r"].AsInt(), 2);
  EXPECT_EQ(root["big"].Int64(), 5'000'000'000);
  EXPECT_EQ(root["list"].At(0).Bool(), true);

  EXPECT_FALSE(root["n"].Text() || root["r"].Int() || root["t"].AsInt() || root["big"].AsInt());
  EXPECT_FALSE(root["o"].AsText() || root["list"].AsBool() || root["missing"].AsText());
  EXPECT_TRUE(root["t"]["deeper"].At(3)["still"].IsNull());
  EXPECT_TRUE(root["list"].At(1).IsNull());
  EXPECT_TRUE(root.Elements().empty());
}

TEST(JsonView, ATextThatBreaksTheReaderIsNotJson) {
  EXPECT_FALSE(CJsonView::Parse(""));
  EXPECT_FALSE(CJsonView::Parse(R"({"cut":)"));
  EXPECT_FALSE(CJsonView::Parse(std::string(5000, '[') + std::string(5000, ']')));
}

TEST(EscapeJson, ChangesOnlyWhatWouldBreakAString) { EXPECT_EQ(EscapeJson("a\"b\\c\n名/"), R"(a\"b\\c\u000a名/)"); }

}  // namespace
