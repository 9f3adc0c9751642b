#include <algorithm>

#include <gtest/gtest.h>

#include "Common/system/AutoBuffer.h"

namespace {

bool IsZeroed(const tdwutil::CAutoBuffer& buffer) {
  return std::all_of(buffer.Data(), buffer.Data() + buffer.Size(), [](char byte) { return byte == 0; });
}

TEST(AutoBuffer, ResizingZeroesTheBytesAndZeroFreesThem) {
  tdwutil::CAutoBuffer buffer;
  EXPECT_EQ(buffer.ToString(), "");

  ASSERT_TRUE(buffer.Resize(4));
  EXPECT_TRUE(IsZeroed(buffer));
  std::fill_n(buffer.Data(), 4, 'x');
  EXPECT_EQ(buffer.ToString(), "xxxx");

  // The same size keeps the block and clears it.
  char* const block = buffer.Data();
  ASSERT_TRUE(buffer.Resize(4));
  EXPECT_EQ(buffer.Data(), block);
  EXPECT_EQ(buffer.ToString(), std::string(4, '\0'));

  ASSERT_TRUE(buffer.Resize(6));
  EXPECT_EQ(buffer.Size(), 6);
  EXPECT_TRUE(IsZeroed(buffer));

  for (const int size : {0, -1}) {
    EXPECT_FALSE(buffer.Resize(size));
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.ToString(), "");
    ASSERT_TRUE(buffer.Resize(2));
  }
}

}  // namespace
