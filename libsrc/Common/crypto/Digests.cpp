// The device id is defined by libcrypto's SHA-256 steps, which OpenSSL 3 keeps as deprecated.
#define OPENSSL_API_COMPAT 10101

#include "Common/crypto/Digests.h"

#include <cstdio>
#include <optional>
#include <string>

#include <openssl/sha.h>

#include "Common/system/DeploymentSettings.h"
#include "Common/text/Convert.h"

namespace {

const std::optional<std::string>& GetSalt() {
  static const std::optional<std::string> salt = GetDeviceIdSalt();
  return salt;
}

}  // namespace

void Md5ToHex(char (&out)[kMd5HexSize], const uint8_t (&digest)[kMd5DigestSize]) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (size_t index = 0; index < kMd5DigestSize; ++index) {
    out[2 * index] = kHexDigits[digest[index] >> 4];
    out[2 * index + 1] = kHexDigits[digest[index] & 0xF];
  }
  out[2 * kMd5DigestSize] = '\0';
}

CStringW Md5Hex(const CStringW& text) {
  const std::string bytes = WideToThreadAnsi(text);
  uint8_t digest[kMd5DigestSize];
  Md5(bytes.data(), bytes.size(), digest);
  char hex[kMd5HexSize];
  Md5ToHex(hex, digest);
  return AnsiToWide(hex);
}

bool SaltedSha256Hex(const void* data, size_t length, char (&out)[kSha256HexSize]) {
  out[0] = '\0';
  const std::optional<std::string>& salt = GetSalt();
  if (!salt) return false;

  SHA256_CTX context;
  uint8_t digest[SHA256_DIGEST_LENGTH];
  if (!SHA256_Init(&context) || !SHA256_Update(&context, salt->data(), salt->size()) ||
      !SHA256_Update(&context, data, length) || !SHA256_Final(digest, &context)) {
    return false;
  }
  for (size_t index = 0; index < SHA256_DIGEST_LENGTH; ++index) {
    std::snprintf(out + 2 * index, 3, "%02x", digest[index]);
  }
  out[kSha256HexSize - 1] = '\0';
  return true;
}
