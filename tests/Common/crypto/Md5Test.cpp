#include <string>

#include <gmock/gmock.h>
#include <openssl/md5.h>

#include "Common/crypto/Md5.h"

namespace {

std::string Hex(const uint8_t (&digest)[kMd5DigestSize]) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string Digest(const std::string& data) {
  uint8_t digest[kMd5DigestSize];
  Md5(data.data(), data.size(), digest);
  return Hex(digest);
}

std::string DigestWithLibcrypto(const std::string& data) {
  uint8_t digest[kMd5DigestSize];
  MD5(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return Hex(digest);
}

TEST(Md5, GivesTheDigestsOfTheRfcTestSuite) {
  EXPECT_EQ(Digest(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Digest("a"), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(Digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Digest("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(Digest("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Md5, AgreesWithLibcryptoAcrossBlockEdgesAndInPieces) {
  std::string data;
  for (int index = 0; index < 300; ++index) data += static_cast<char>(index * 131 + 7);
  for (size_t length = 0; length <= data.size(); ++length) {
    const std::string part = data.substr(0, length);
    ASSERT_EQ(Digest(part), DigestWithLibcrypto(part)) << length;
  }

  for (const size_t piece : {1u, 7u, 63u, 64u, 65u}) {
    TMd5Context context;
    for (size_t offset = 0; offset < data.size(); offset += piece) {
      Md5Update(data.data() + offset, context, std::min(piece, data.size() - offset));
    }
    uint8_t digest[kMd5DigestSize];
    Md5Final(context, digest);
    EXPECT_EQ(Hex(digest), DigestWithLibcrypto(data)) << piece;
  }
}

}  // namespace
