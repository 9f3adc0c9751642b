#pragma once

#include <string_view>

// The base of the library's ciphers. It keeps the key text, and wipes it when the cipher goes.
class EncryptionInterface {
 public:
  static constexpr size_t kMaxKeyLength = 99;

  EncryptionInterface(const EncryptionInterface&) = delete;
  EncryptionInterface& operator=(const EncryptionInterface&) = delete;
  virtual ~EncryptionInterface();

  // Each answers the number of bytes written to the output, which may be the input itself.
  virtual unsigned Encrypt(const unsigned char* in, unsigned length, unsigned char* out) = 0;
  virtual unsigned Decrypt(const unsigned char* in, unsigned length, unsigned char* out) = 0;

 protected:
  // Keeps at most kMaxKeyLength characters, up to the first terminator.
  explicit EncryptionInterface(std::string_view key) noexcept;

  std::string_view Key() const noexcept { return m_key; }

 private:
  char m_key[kMaxKeyLength + 1] = {};
};
