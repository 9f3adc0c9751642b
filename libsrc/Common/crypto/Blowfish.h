#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "Common/crypto/EncryptionInterface.h"

// Blowfish in ECB mode, as the suite's encrypted configuration file is written. A block's two words are
// read and written in little-endian byte order, not in the big-endian order of the published vectors.
// One thread at a time.
class BlowFishEnc : public EncryptionInterface {
 public:
  // Under the deployment's key.
  BlowFishEnc();
  // The key schedule reads at most 72 bytes of the key.
  explicit BlowFishEnc(std::string_view key);
  ~BlowFishEnc() override;

  // Without a key, as when the deployment gives none, there is no schedule, and both operations write
  // nothing and answer 0.
  bool HasKey() const noexcept { return !Key().empty(); }

  // Pads the length with zeros to a multiple of 8, which the output must hold, and answers it.
  unsigned Encrypt(const unsigned char* in, unsigned length, unsigned char* out) override;
  // Answers the length. No padding is removed. The bytes of a last partial block are copied as they are:
  // a cipher is always whole blocks.
  unsigned Decrypt(const unsigned char* in, unsigned length, unsigned char* out) override;

  void EncryptBlock(uint32_t& left, uint32_t& right) const noexcept;
  void DecryptBlock(uint32_t& left, uint32_t& right) const noexcept;

 private:
  static constexpr int kRounds = 16;
  static constexpr int kPWords = kRounds + 2;
  static constexpr int kSWords = 4 * 256;

  uint32_t Mix(uint32_t half) const noexcept;
  void ScheduleKey();
  template <bool kEncrypt>
  void TransformBlocks(unsigned char* bytes, unsigned blocks) const noexcept;

  std::unique_ptr<uint32_t[]> m_p;
  std::unique_ptr<uint32_t[]> m_s;  // The four S-boxes, one after the other.
};
