#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <openssl/evp.h>

#include "Common/crypto/Base64.h"
#include "Common/crypto/Rc4.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string Encode(const std::string& bytes) { return Base64Encode(bytes.data(), bytes.size()).get(); }

std::string EncodeWithLibcrypto(const std::string& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return text.substr(0, length);
}

TEST(Base64, IsStandardOnOneLine) {
  EXPECT_EQ(Encode(""), "");
  EXPECT_EQ(Encode("abc"), "YWJj");
  EXPECT_EQ(Encode(std::string("\xFB\xFF\0", 3)), "+/8A");
  EXPECT_EQ(Encode("ab"), "YWI=");

  std::string bytes;
  for (int value = 0; value < 600; ++value) bytes += static_cast<char>(value * 7);
  EXPECT_EQ(Encode(bytes.substr(0, 60)).size(), 80u);
  EXPECT_EQ(Encode(bytes), EncodeWithLibcrypto(bytes));
}

TEST(Rc4, TransformsUnderTheWholeKey) {
  EXPECT_EQ(Rc4Transform("Plaintext", "Key"), "\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3");
  EXPECT_EQ(Rc4Transform(std::string("a\0b", 3), "Key").size(), 3u);
  EXPECT_EQ(Rc4Transform("Plaintext", ""), "");
}

TEST(Rc4, EncryptsUnderTheDeploymentKeyAndCutsToTwiceTheLength) {
  InstallSettings();
  // Expected values from an independent RC4 and Base64.
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"-", "tQ"},  // One byte travels as two characters, without the padding.
      {"ab", "+Vo="}, {"SN123456", "y3Zi5u66hcU="}, {"\xE5\x90\x8D\xE7\xA7\xB0", "fajeM3o+"}, {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    char out[260];
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(Rc4Base64Encrypt(text, out, sizeof(out)), 1) << expected;
    EXPECT_STREQ(out, expected);
    EXPECT_EQ(out[sizeof(out) - 1], '\0') << "the whole output is zeroed";
  }
}

TEST(Rc4, LeavesTheOutputAloneWhenTheResultDoesNotFit) {
  InstallSettings();
  char out[260];
  EXPECT_EQ(Rc4Base64Encrypt(std::string(192, 'a'), out, sizeof(out)), 1);
  EXPECT_EQ(std::strlen(out), 256u);

  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(Rc4Base64Encrypt(std::string(193, 'a'), out, sizeof(out)), 0);  // 260 characters.
  EXPECT_EQ(std::string(out, sizeof(out)), std::string(sizeof(out), 'x'));
  EXPECT_EQ(Rc4Base64Encrypt("a", nullptr, 0), 0);
}

TEST(Rc4, EncryptsNothingWithoutAKey) {
  char out[260] = "untouched";
  EXPECT_EQ(Rc4Base64Encrypt("SN123456", out, sizeof(out)), 0);
  EXPECT_EQ(Rc4Base64Encrypt("SN123456", out, sizeof(out)), 0);
  EXPECT_STREQ(out, "untouched");
  EXPECT_THAT(ReadLog(), ElementsAre(HasSubstr("The setting rc4Key is missing or malformed")));
}

}  // namespace
