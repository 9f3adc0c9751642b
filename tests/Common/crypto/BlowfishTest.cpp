#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <openssl/blowfish.h>

#include "Common/crypto/Blowfish.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using TBytes = std::vector<unsigned char>;

TBytes SwapWords(TBytes bytes) {
  for (size_t word = 0; word + 4 <= bytes.size(); word += 4)
    std::reverse(bytes.begin() + word, bytes.begin() + word + 4);
  return bytes;
}

// libcrypto's Blowfish reads and writes each word big-endian; ours little-endian.
TBytes WithLibcrypto(const std::string& key, const TBytes& bytes, int direction) {
  BF_KEY schedule;
  BF_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
  TBytes swapped = SwapWords(bytes);
  for (size_t block = 0; block < swapped.size(); block += 8) {
    BF_ecb_encrypt(&swapped[block], &swapped[block], &schedule, direction);
  }
  return SwapWords(swapped);
}

TBytes Pattern(size_t size) {
  TBytes bytes(size);
  for (size_t index = 0; index < size; ++index) bytes[index] = static_cast<unsigned char>(index * 37 + 11);
  return bytes;
}

TEST(Blowfish, AgreesWithLibcryptoWithTheWordsSwapped) {
  // Keys as long as the schedule reads, and longer: bytes after the 72nd change nothing.
  for (const std::string& key : {std::string(kTestBlowfishKey), std::string("k"), std::string(72, 'q'),
                                 std::string(72, 'q') + "ignored", std::string("\xFF\x80 mixed", 8)}) {
    BlowFishEnc cipher(key);
    const TBytes plain = Pattern(64);
    TBytes cipherText(plain.size());
    EXPECT_EQ(cipher.Encrypt(plain.data(), 64, cipherText.data()), 64u);
    EXPECT_EQ(cipherText, WithLibcrypto(key.substr(0, 72), plain, BF_ENCRYPT)) << key;

    TBytes decrypted(plain.size());
    EXPECT_EQ(cipher.Decrypt(cipherText.data(), 64, decrypted.data()), 64u);
    EXPECT_EQ(decrypted, plain);

    uint32_t left = 0x01234567, right = 0x89ABCDEF;
    cipher.EncryptBlock(left, right);
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(std::min<size_t>(key.size(), 72)),
               reinterpret_cast<const unsigned char*>(key.data()));
    BF_LONG words[2] = {0x01234567, 0x89ABCDEF};
    BF_encrypt(words, &schedule);
    EXPECT_EQ(left, words[0]);
    EXPECT_EQ(right, words[1]);
    cipher.DecryptBlock(left, right);
    EXPECT_EQ(left, 0x01234567u);
    EXPECT_EQ(right, 0x89ABCDEFu);
  }
}

TEST(Blowfish, PadsWithZerosAndDecryptsInPlace) {
  BlowFishEnc cipher(kTestBlowfishKey);
  const TBytes plain = Pattern(13);
  TBytes buffer = plain;
  buffer.resize(16, 0xEE);
  EXPECT_EQ(cipher.Encrypt(buffer.data(), 13, buffer.data()), 16u);
  TBytes padded = plain;
  padded.resize(16, 0);
  EXPECT_EQ(buffer, WithLibcrypto(kTestBlowfishKey, padded, BF_ENCRYPT));

  EXPECT_EQ(cipher.Decrypt(buffer.data(), 16, buffer.data()), 16u);
  EXPECT_EQ(buffer, padded);

  TBytes untouched(8, 0xEE);
  EXPECT_EQ(cipher.Encrypt(plain.data(), 0, untouched.data()), 0u);
  EXPECT_EQ(cipher.Decrypt(plain.data(), 0, untouched.data()), 0u);
  EXPECT_EQ(untouched, TBytes(8, 0xEE));
}

TEST(Blowfish, DecryptStaysInsideALengthThatIsNoMultipleOfEight) {
  BlowFishEnc cipher(kTestBlowfishKey);
  const TBytes cipherText = WithLibcrypto(kTestBlowfishKey, Pattern(16), BF_ENCRYPT);
  TBytes out(24, 0xEE);
  EXPECT_EQ(cipher.Decrypt(cipherText.data(), 13, out.data()), 13u);

  const TBytes plain = Pattern(8);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
  EXPECT_TRUE(std::equal(&cipherText[8], &cipherText[13], &out[8])) << "the partial block is copied";
  EXPECT_EQ(TBytes(out.begin() + 13, out.end()), TBytes(11, 0xEE));
}

TEST(Blowfish, TakesTheDeploymentKey) {
  InstallSettings();
  BlowFishEnc configured;
  ASSERT_TRUE(configured.HasKey());
  const TBytes plain = Pattern(16);
  TBytes out(16);
  configured.Encrypt(plain.data(), 16, out.data());
  EXPECT_EQ(out, WithLibcrypto(kTestBlowfishKey, plain, BF_ENCRYPT));
}

TEST(Blowfish, WritesNothingWithoutAKey) {
  BlowFishEnc configured;
  EXPECT_FALSE(configured.HasKey());
  EXPECT_FALSE(BlowFishEnc("").HasKey());
  const TBytes plain = Pattern(16);
  TBytes out(16, 0xEE);
  EXPECT_EQ(configured.Encrypt(plain.data(), 16, out.data()), 0u);
  EXPECT_EQ(configured.Decrypt(plain.data(), 16, out.data()), 0u);
  EXPECT_EQ(out, TBytes(16, 0xEE));
  EXPECT_THAT(ReadLog(), ElementsAre(HasSubstr("The setting blowfishKey is missing or malformed")));
}

}  // namespace
