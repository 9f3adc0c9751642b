#pragma once

#include <cstddef>
#include <cstdint>

// MD5 as RFC 1321 defines it.

inline constexpr size_t kMd5DigestSize = 16;
inline constexpr size_t kMd5BlockSize = 64;

// A new context is ready for its first update.
struct TMd5Context {
  uint32_t state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};  // A, B, C, D.
  uint32_t byteCount[2] = {};                                            // Low half first.
  uint8_t block[kMd5BlockSize] = {};                                     // What has come of the block in progress.
};

void Md5(const void* data, size_t length, uint8_t (&digest)[kMd5DigestSize]);

void Md5Update(const void* data, TMd5Context& context, size_t length);
// Leaves the context spent.
void Md5Final(TMd5Context& context, uint8_t (&digest)[kMd5DigestSize]);
void Md5Transform(TMd5Context& context, const uint8_t (&block)[kMd5BlockSize]);
