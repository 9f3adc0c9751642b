#include <string>

#include <gtest/gtest.h>

#include "asynchttp/async/Any.h"

namespace {

using tdwutil::any_cast;
using tdwutil::bad_any_cast;
using tdwutil::CAny;
using tdwutil::tuple1;

struct TRecord {
  int status = 0;
  std::string body;
};

TEST(Any, CopiesHoldValuesOfTheirOwn) {
  CAny original = TRecord{200, "first"};
  CAny copy = original;
  any_cast<TRecord>(&copy)->body = "changed";
  any_cast<TRecord>(&original)->status = 404;

  EXPECT_EQ(any_cast<TRecord>(&original)->status, 404);
  EXPECT_EQ(any_cast<TRecord>(&original)->body, "first");
  EXPECT_EQ(any_cast<TRecord>(&copy)->status, 200);
  EXPECT_EQ(any_cast<TRecord>(&copy)->body, "changed");

  copy = std::string("text");
  EXPECT_EQ(*any_cast<std::string>(&copy), "text");
}

TEST(Any, CastsOnlyToTheExactTypeHeld) {
  const CAny empty;
  CAny emptyCopy = empty;
  CAny number = 7;
  CAny packed = tuple1<TRecord>{{200, "body"}};

  EXPECT_TRUE(emptyCopy.empty());
  EXPECT_THROW(any_cast<int>(&emptyCopy), bad_any_cast);
  EXPECT_THROW(any_cast<int>(static_cast<CAny*>(nullptr)), bad_any_cast);
  EXPECT_THROW(any_cast<unsigned>(&number), bad_any_cast);
  EXPECT_THROW(any_cast<TRecord>(&packed), bad_any_cast);
  EXPECT_EQ(any_cast<tuple1<TRecord>>(&packed)->first.body, "body");
  EXPECT_EQ(*any_cast<int>(&number), 7);
}

TEST(Any, TheFailureIsABadCastWithItsOwnText) {
  try {
    CAny value = 1.5;
    any_cast<float>(&value);
    FAIL() << "no exception";
  } catch (const std::bad_cast& failure) {
    EXPECT_STREQ(failure.what(), "bad_any_cast: failed conversion using tdwutil::any_cast");
  }
}

}  // namespace
