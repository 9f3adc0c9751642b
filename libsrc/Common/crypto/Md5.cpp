#include "Common/crypto/Md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// floor(|sin(i + 1)| × 2^32), RFC 1321 section 3.4.
constexpr uint32_t kSines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// The left rotations of the four steps of each round.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void WriteLittleEndian(uint32_t word, uint8_t* bytes) {
  for (int index = 0; index < 4; ++index) bytes[index] = static_cast<uint8_t>(word >> (8 * index));
}

}  // namespace

void Md5Transform(TMd5Context& context, const uint8_t (&block)[kMd5BlockSize]) {
  uint32_t words[16];
  for (int index = 0; index < 16; ++index) {
    const uint8_t* bytes = block + 4 * index;
    words[index] = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }

  uint32_t a = context.state[0], b = context.state[1], c = context.state[2], d = context.state[3];
  for (int step = 0; step < 64; ++step) {
    const int round = step / 16;
    uint32_t mixed;
    int word;
    switch (round) {
      case 0: mixed = (b & c) | (~b & d), word = step; break;
      case 1: mixed = (d & b) | (~d & c), word = (5 * step + 1) % 16; break;
      case 2: mixed = b ^ c ^ d, word = (3 * step + 5) % 16; break;
      default: mixed = c ^ (b | ~d), word = 7 * step % 16; break;
    }
    const uint32_t rotated = std::rotl(a + mixed + kSines[step] + words[word], kShifts[round][step % 4]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  context.state[0] += a;
  context.state[1] += b;
  context.state[2] += c;
  context.state[3] += d;
}

void Md5Update(const void* data, TMd5Context& context, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t filled = context.byteCount[0] % kMd5BlockSize;
  const uint32_t low = context.byteCount[0];
  context.byteCount[0] += static_cast<uint32_t>(length);
  context.byteCount[1] += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 32) + (context.byteCount[0] < low);

  while (length > 0) {
    const size_t taken = std::min(length, kMd5BlockSize - filled);
    std::memcpy(context.block + filled, bytes, taken);
    bytes += taken;
    length -= taken;
    filled += taken;
    if (filled == kMd5BlockSize) {
      Md5Transform(context, context.block);
      filled = 0;
    }
  }
}

void Md5Final(TMd5Context& context, uint8_t (&digest)[kMd5DigestSize]) {
  // The message's length in bits, before the padding changes the count.
  uint8_t bitCount[8];
  WriteLittleEndian(context.byteCount[0] << 3, bitCount);
  WriteLittleEndian(context.byteCount[1] << 3 | context.byteCount[0] >> 29, bitCount + 4);

  // A one bit, then zeros up to 56 bytes into a block.
  constexpr uint8_t kPadding[kMd5BlockSize] = {0x80};
  const size_t filled = context.byteCount[0] % kMd5BlockSize;
  Md5Update(kPadding, context, filled < 56 ? 56 - filled : 120 - filled);
  Md5Update(bitCount, context, sizeof(bitCount));

  for (int index = 0; index < 4; ++index) WriteLittleEndian(context.state[index], digest + 4 * index);
}

void Md5(const void* data, size_t length, uint8_t (&digest)[kMd5DigestSize]) {
  TMd5Context context;
  Md5Update(data, context, length);
  Md5Final(context, digest);
}
