#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/crypto/Md5.h"
#include "Platform/CStringW.h"

inline constexpr size_t kMd5HexSize = 2 * kMd5DigestSize + 1;
inline constexpr size_t kSha256HexSize = 64 + 1;

// 32 upper-case hexadecimal digits and a terminator.
void Md5ToHex(char (&out)[kMd5HexSize], const uint8_t (&digest)[kMd5DigestSize]);
// MD5 of the text in the calling thread's ANSI code page.
CStringW Md5Hex(const CStringW& text);

// SHA-256 of the deployment's device-id salt followed by the data, as 64 lower-case hexadecimal digits and a
// terminator. False, with the empty text, when the deployment gives no salt: an unsalted hash would be
// another device's id.
bool SaltedSha256Hex(const void* data, size_t length, char (&out)[kSha256HexSize]);
