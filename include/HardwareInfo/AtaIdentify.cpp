#include "HardwareInfo/AtaIdentify.h"

#include <string_view>

namespace {

constexpr size_t kSerialWord = 10, kSerialWords = 10;
constexpr size_t kBufferSizeWord = 21;
constexpr size_t kFirmwareWord = 23, kFirmwareWords = 4;
constexpr size_t kModelWord = 27, kModelWords = 20;
constexpr size_t kMultiwordDmaWord = 63;
constexpr size_t kSataCapabilitiesWord = 76;
constexpr size_t kMajorVersionWord = 80;
constexpr size_t kUltraDmaWord = 88;
constexpr size_t kRotationRateWord = 217;

constexpr int32_t kBufferUnit = 512;
constexpr uint16_t kMultiwordDmaSelected = 0x0700;  // bits 8-10
constexpr uint16_t kWordNotReported = 0xFFFF;
constexpr int kLastMajorVersion = 14;
constexpr int kFirstVersionWithRotationRate = 7;  // ATA8-ACS

// The fastest supported Ultra DMA mode decides, from bit 6 down.
constexpr TAtaTransferMode kUltraDmaModes[] = {
    {"Ultra DMA/16", 3}, {"Ultra DMA/25", 4},  {"Ultra DMA/33", 5},  {"Ultra DMA/44", 6},
    {"Ultra DMA/66", 7}, {"Ultra DMA/100", 8}, {"Ultra DMA/133", 9},
};

// SATA capability bits of word 76, in the order they are tested. Bit 4 is reserved.
struct TSataRule {
  uint16_t bit;
  TAtaTransferMode mode;
};
constexpr TSataRule kSataRules[] = {
    {1 << 4, {"Unknown", 0}},
    {1 << 3, {"SATA/600", 12}},
    {1 << 2, {"SATA/300", 11}},
    {1 << 1, {"SATA/150", 10}},
};

uint16_t Word(std::span<const uint8_t> data, size_t index) {
  const size_t offset = index * 2;
  if (offset + 1 >= data.size()) return 0;
  return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

bool IsBlank(char character) { return character == ' ' || (character >= '\t' && character <= '\r'); }

// ATA strings hold the first character of each pair in the high byte. The text ends at a zero byte.
std::string ReadAtaString(std::span<const uint8_t> data, size_t firstWord, size_t wordCount) {
  std::string text;
  for (size_t index = firstWord; index < firstWord + wordCount; ++index) {
    const uint16_t word = Word(data, index);
    text += static_cast<char>(word >> 8);
    text += static_cast<char>(word & 0xFF);
  }
  std::string_view view(text.c_str());
  while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
  return std::string(view);
}

}  // namespace

TAtaTransferMode GetTransferMode(uint16_t word63, uint16_t word76, uint16_t word88) {
  TAtaTransferMode mode = {"", 1};
  if (word63 & kMultiwordDmaSelected) mode = {"PIO / DMA", 2};
  for (int bit = std::size(kUltraDmaModes) - 1; bit >= 0; --bit) {
    if (word88 & (1 << bit)) {
      mode = kUltraDmaModes[bit];
      break;
    }
  }
  if (word76 == 0 || word76 == kWordNotReported) return mode;

  // A SATA disk that sets none of the speed bits keeps the code of its parallel modes.
  mode.text = "SATA/150";
  for (const TSataRule& rule : kSataRules) {
    if (word76 & rule.bit) return rule.mode;
  }
  return mode;
}

int GetMajorVersionName(uint16_t word80) {
  if (word80 == 0 || word80 == kWordNotReported) return 0;
  for (int version = kLastMajorVersion; version >= 1; --version) {
    if (word80 & (1 << version)) return version;
  }
  return 0;
}

TAtaIdentity DecodeAtaIdentify(std::span<const uint8_t> data) {
  TAtaIdentity identity;
  identity.serialNumber = ReadAtaString(data, kSerialWord, kSerialWords);
  identity.firmware = ReadAtaString(data, kFirmwareWord, kFirmwareWords);
  identity.model = ReadAtaString(data, kModelWord, kModelWords);
  identity.bufferSize = Word(data, kBufferSizeWord) * kBufferUnit;
  identity.majorVersion = GetMajorVersionName(Word(data, kMajorVersionWord));
  identity.transferMode =
      GetTransferMode(Word(data, kMultiwordDmaWord), Word(data, kSataCapabilitiesWord), Word(data, kUltraDmaWord));
  // 1 marks a disk that does not rotate and 0 one that does not say; both are shown as they are.
  if (identity.majorVersion >= kFirstVersionWithRotationRate) {
    identity.rotationRate = std::to_string(Word(data, kRotationRateWord)) + " RPM";
  }
  return identity;
}
