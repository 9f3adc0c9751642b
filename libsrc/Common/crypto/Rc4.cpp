// The services' contract names RC4 and libcrypto's own calls for it, which OpenSSL 3 keeps as deprecated.
#define OPENSSL_API_COMPAT 10101

#include "Common/crypto/Rc4.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include <openssl/rc4.h>

#include "Common/crypto/Base64.h"
#include "Common/system/DeploymentSettings.h"

namespace {

const std::optional<std::string>& GetEncryptionKey() {
  static const std::optional<std::string> key = GetRc4Key();
  return key;
}

}  // namespace

std::string Rc4Transform(const std::string& data, const std::string& key) {
  if (key.empty() || key.size() > INT_MAX) return {};
  RC4_KEY schedule;
  RC4_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
  std::string result(data.size(), '\0');
  RC4(&schedule, data.size(), reinterpret_cast<const unsigned char*>(data.data()),
      reinterpret_cast<unsigned char*>(result.data()));
  return result;
}

int Rc4Base64Encrypt(const std::string& text, char* out, size_t size) {
  try {
    const std::optional<std::string>& key = GetEncryptionKey();
    if (!key || !out) return 0;
    const std::string cipher = Rc4Transform(text, *key);
    const CMallocText encoded = Base64Encode(cipher.data(), cipher.size());
    if (!encoded) return 0;

    // The peers read the text cut to twice the cipher's length: one byte travels as two characters.
    const size_t length = std::min(std::strlen(encoded.get()), 2 * cipher.size());
    if (length >= size) return 0;
    std::memset(out, 0, size);
    std::memcpy(out, encoded.get(), length);
    return 1;
  } catch (...) {
    return 0;
  }
}
