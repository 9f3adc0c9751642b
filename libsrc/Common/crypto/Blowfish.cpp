#include "Common/crypto/Blowfish.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "Common/crypto/BlowfishDigitsOfPi.h"
#include "Common/system/DeploymentSettings.h"

namespace {

constexpr unsigned kBlockSize = 8;

uint32_t ReadLittleEndian(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteLittleEndian(uint32_t word, unsigned char* bytes) {
  for (int index = 0; index < 4; ++index) bytes[index] = static_cast<unsigned char>(word >> (8 * index));
}

}  // namespace

EncryptionInterface::EncryptionInterface(std::string_view key) noexcept {
  key = key.substr(0, std::min(key.find('\0'), kMaxKeyLength));
  std::copy(key.begin(), key.end(), m_key);
}

EncryptionInterface::~EncryptionInterface() { SecureZeroMemory(m_key, sizeof(m_key)); }

BlowFishEnc::BlowFishEnc() : BlowFishEnc(GetBlowfishKey().value_or(std::string())) {}

BlowFishEnc::BlowFishEnc(std::string_view key)
    : EncryptionInterface(key), m_p(new uint32_t[kPWords]), m_s(new uint32_t[kSWords]) {
  std::copy_n(kBlowfishDigitsOfPi, kPWords, m_p.get());
  std::copy_n(kBlowfishDigitsOfPi + kPWords, kSWords, m_s.get());
  if (HasKey()) ScheduleKey();
}

BlowFishEnc::~BlowFishEnc() {
  SecureZeroMemory(m_p.get(), kPWords * sizeof(uint32_t));
  SecureZeroMemory(m_s.get(), kSWords * sizeof(uint32_t));
}

void BlowFishEnc::ScheduleKey() {
  // The key's bytes, first byte most significant, cycle over the P words.
  const std::string_view key = Key();
  size_t next = 0;
  for (int word = 0; word < kPWords; ++word) {
    uint32_t bytes = 0;
    for (int count = 0; count < 4; ++count) {
      bytes = bytes << 8 | static_cast<unsigned char>(key[next]);
      next = (next + 1) % key.size();
    }
    m_p[word] ^= bytes;
  }

  // Then a zero block, encrypted again and again, replaces every word in turn.
  uint32_t left = 0;
  uint32_t right = 0;
  const auto replace = [&](uint32_t* words, int count) {
    for (int index = 0; index < count; index += 2) {
      EncryptBlock(left, right);
      words[index] = left;
      words[index + 1] = right;
    }
  };
  replace(m_p.get(), kPWords);
  replace(m_s.get(), kSWords);
}

uint32_t BlowFishEnc::Mix(uint32_t half) const noexcept {
  const uint32_t* const s = m_s.get();
  return ((s[half >> 24] + s[256 + (half >> 16 & 0xFF)]) ^ s[512 + (half >> 8 & 0xFF)]) + s[768 + (half & 0xFF)];
}

void BlowFishEnc::EncryptBlock(uint32_t& left, uint32_t& right) const noexcept {
  for (int round = 0; round < kRounds; ++round) {
    left ^= m_p[round];
    right ^= Mix(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= m_p[kRounds];
  left ^= m_p[kRounds + 1];
}

void BlowFishEnc::DecryptBlock(uint32_t& left, uint32_t& right) const noexcept {
  for (int round = kRounds + 1; round > 1; --round) {
    left ^= m_p[round];
    right ^= Mix(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= m_p[1];
  left ^= m_p[0];
}

template <bool kEncrypt>
void BlowFishEnc::TransformBlocks(unsigned char* bytes, unsigned blocks) const noexcept {
  for (unsigned char* block = bytes; block != bytes + blocks * kBlockSize; block += kBlockSize) {
    uint32_t left = ReadLittleEndian(block);
    uint32_t right = ReadLittleEndian(block + 4);
    if constexpr (kEncrypt) {
      EncryptBlock(left, right);
    } else {
      DecryptBlock(left, right);
    }
    WriteLittleEndian(left, block);
    WriteLittleEndian(right, block + 4);
  }
}

unsigned BlowFishEnc::Encrypt(const unsigned char* in, unsigned length, unsigned char* out) {
  if (!HasKey() || length > UINT_MAX - kBlockSize) return 0;
  if (in != out) std::memmove(out, in, length);
  const unsigned padded = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
  std::fill(out + length, out + padded, 0);
  TransformBlocks<true>(out, padded / kBlockSize);
  return padded;
}

unsigned BlowFishEnc::Decrypt(const unsigned char* in, unsigned length, unsigned char* out) {
  if (!HasKey()) return 0;
  if (in != out) std::memmove(out, in, length);
  TransformBlocks<false>(out, length / kBlockSize);
  return length;
}
