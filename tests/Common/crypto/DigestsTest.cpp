#include <gmock/gmock.h>

#include "Common/crypto/Digests.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Expected digests from Python's hashlib.

TEST(Digests, Md5HexIsUpperCaseOverTheAnsiBytes) {
  EXPECT_EQ(Md5Hex(L"abc"), L"900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Md5Hex(L""), L"D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5Hex(L"é"), L"3406877694691DDD1DFB0ACA54681407");  // E9 in code page 1252.

  const uint8_t digest[kMd5DigestSize] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xFF};
  char hex[kMd5HexSize];
  Md5ToHex(hex, digest);
  EXPECT_STREQ(hex, "00017F80ABFF00000000000000000000");
}

TEST(Digests, Md5HexTakesTheChineseBytesInCp936) {
  EXPECT_EQ(Md5Hex(L"中文"), L"BCCE109775E8E1972E9F5FCDA3E12895");  // D6 D0 CE C4.
}

TEST(Digests, SaltedSha256HexHashesTheSaltThenTheData) {
  InstallSettings();
  char hex[kSha256HexSize];
  std::memset(hex, 'x', sizeof(hex));
  ASSERT_TRUE(SaltedSha256Hex("SN123456", 8, hex));
  EXPECT_STREQ(hex, "235994d0a9113d6d9e3809da72562c3d282574f99b6f5d1cee8c2c0539397490");
  ASSERT_TRUE(SaltedSha256Hex(nullptr, 0, hex));
  EXPECT_STREQ(hex, "3eb1bd439947eb762998e566ccc2e099c791118b2f40579cc4f7da2b5061b7f9");
}

TEST(Digests, SaltedSha256HexGivesNoUnsaltedHash) {
  char hex[kSha256HexSize] = "stale";
  EXPECT_FALSE(SaltedSha256Hex("SN123456", 8, hex));
  EXPECT_STREQ(hex, "");
  EXPECT_THAT(ReadLog(), ElementsAre(HasSubstr("The setting deviceIdSalt is missing")));
}

}  // namespace
