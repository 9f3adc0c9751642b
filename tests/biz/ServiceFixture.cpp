#include "tests/biz/ServiceFixture.h"

#include <cstring>

#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/rc4.h>

#include "tests/support/Deployment.h"

std::string DecryptField(std::string_view cipher) {
  // The services' Base64 is cut to twice the length of the bytes: "tQ" for one byte.
  if (cipher.empty()) return "";
  std::string padded(cipher);
  padded.append((4 - padded.size() % 4) % 4, '=');
  std::string bytes(padded.size(), '\0');
  const int decoded =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
  if (decoded < 0) return "<not Base64>";
  bytes.resize(static_cast<size_t>(decoded) - (padded.size() - 1 - padded.find_last_not_of('=')));

  RC4_KEY key;
  RC4_set_key(&key, static_cast<int>(std::strlen(kTestRc4Key)), reinterpret_cast<const unsigned char*>(kTestRc4Key));
  std::string plain(bytes.size(), '\0');
  RC4(&key, bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
      reinterpret_cast<unsigned char*>(plain.data()));
  return plain;
}

std::string Md5HexOf(std::string_view bytes) {
  unsigned char digest[MD5_DIGEST_LENGTH];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i)
    hex += "0123456789ABCDEF"[digest[i] >> 4], hex += "0123456789ABCDEF"[digest[i] & 15];
  return hex;
}
