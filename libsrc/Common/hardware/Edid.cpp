#include "Common/hardware/Edid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Offsets into the base block.
constexpr size_t kSerialNumberOffset = 12;  // 32-bit little-endian
constexpr size_t kDescriptorOffsets[] = {54, 72, 90, 108};

// Offsets into an 18-byte descriptor. A display descriptor has zeros where a detailed timing keeps
// its pixel clock (bytes 0 and 1) and its horizontal active and blanking pixels (bytes 2 and 4).
constexpr size_t kTimingMarkers[] = {0, 1, 2, 4};
constexpr size_t kDisplayTagOffset = 3;
constexpr size_t kDisplayTextOffset = 5;
constexpr size_t kDisplayTextSize = 13;
constexpr uint8_t kSerialNumberTag = 0xFF;
constexpr uint8_t kProductNameTag = 0xFC;

// Each active count and image size has 8 low bits of its own and 4 high bits in a shared byte.
constexpr size_t kHorizontalActiveLow = 2;
constexpr size_t kHorizontalActiveHigh = 4;
constexpr size_t kVerticalActiveLow = 5;
constexpr size_t kVerticalActiveHigh = 7;
constexpr size_t kImageWidthLow = 12;
constexpr size_t kImageHeightLow = 13;
constexpr size_t kImageSizeHigh = 14;

constexpr double kMillimetresPerInch = 25.4;

// The block as the registry reader hands it over: its own bytes, then zeros.
class CBaseBlock {
 public:
  explicit CBaseBlock(std::span<const uint8_t> edid) {
    const size_t size = std::min(edid.size(), m_bytes.size());
    std::copy_n(edid.begin(), size, m_bytes.begin());
  }

  std::span<const uint8_t> Bytes() const { return m_bytes; }
  std::span<const uint8_t, kEdidDescriptorSize> Descriptor(size_t offset) const {
    return std::span(m_bytes).subspan(offset).first<kEdidDescriptorSize>();
  }
  uint32_t LittleEndian32(size_t offset) const {
    return m_bytes[offset] | m_bytes[offset + 1] << 8 | m_bytes[offset + 2] << 16 |
           static_cast<uint32_t>(m_bytes[offset + 3]) << 24;
  }

 private:
  std::array<uint8_t, kEdidBlockSize> m_bytes{};
};

bool IsDetailedTiming(std::span<const uint8_t, kEdidDescriptorSize> descriptor) {
  return std::ranges::any_of(kTimingMarkers, [&](size_t offset) { return descriptor[offset] != 0; });
}

std::string DescriptorText(std::span<const uint8_t, kEdidDescriptorSize> descriptor) {
  const auto text = descriptor.subspan<kDisplayTextOffset, kDisplayTextSize>();
  return std::string(text.begin(), text.end());
}

unsigned TwelveBits(unsigned highNibble, uint8_t low) { return highNibble << 8 | low; }

std::string Decimal(unsigned number) { return std::to_string(number); }

// Six digits after the point, whatever the C runtime's locale.
std::string FixedSix(double number) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof(text), number, std::chars_format::fixed, 6).ptr;
  return std::string(text, end);
}

}  // namespace

bool AddPreferredDetailedTiming(std::vector<TEdidField>& fields, std::span<const uint8_t> d) {
  if (d.size() < kEdidDescriptorSize) return false;
  if (!FindEdidField(fields, "MaxBitsPerPixelWidth")) {
    fields.push_back(
        {"MaxBitsPerPixelWidth", Decimal(TwelveBits(d[kHorizontalActiveHigh] >> 4, d[kHorizontalActiveLow]))});
    fields.push_back(
        {"MaxBitsPerPixelHeight", Decimal(TwelveBits(d[kVerticalActiveHigh] >> 4, d[kVerticalActiveLow]))});
  }

  const unsigned width = TwelveBits(d[kImageSizeHigh] >> 4, d[kImageWidthLow]);
  const unsigned height = TwelveBits(d[kImageSizeHigh] & 0x0F, d[kImageHeightLow]);
  if (width == 0 || height == 0 || FindEdidField(fields, "Max.physicalWidth")) return true;
  fields.push_back({"Max.physicalWidth", Decimal(width)});
  fields.push_back({"Max.physicalHeight", Decimal(height)});
  const double inchesWide = width / kMillimetresPerInch;
  const double inchesHigh = height / kMillimetresPerInch;
  const double diagonal = std::sqrt(inchesWide * inchesWide + inchesHigh * inchesHigh);
  fields.push_back({"Max Display Size", FixedSix(diagonal)});
  return true;
}

bool ParserEDID(std::span<const uint8_t> edid, std::vector<TEdidField>& fields) {
  const CBaseBlock block(edid);
  fields.push_back({"Manufacture", GetPnpManufacturerName(block.Bytes())});

  bool serialNumberText = false;
  for (const size_t offset : kDescriptorOffsets) {
    const auto descriptor = block.Descriptor(offset);
    if (IsDetailedTiming(descriptor)) {
      AddPreferredDetailedTiming(fields, descriptor);
    } else if (descriptor[kDisplayTagOffset] == kSerialNumberTag) {
      fields.push_back({"Serial Number", DescriptorText(descriptor)});
      serialNumberText = true;
    } else if (descriptor[kDisplayTagOffset] == kProductNameTag) {
      fields.push_back({"Model Type", DescriptorText(descriptor)});
    }
  }
  // Without a text, the number from the vendor and product block stands in.
  if (!serialNumberText) fields.push_back({"SerialNumber", ToHexUpper(block.LittleEndian32(kSerialNumberOffset))});
  return true;
}

std::string ToHexUpper(uint32_t number) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof(text), number, 16).ptr;
  std::string hex(text, end);
  std::ranges::transform(hex, hex.begin(),
                         [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
  return hex.size() < 2 ? "0" + hex : hex;
}

const std::string* FindEdidField(const std::vector<TEdidField>& fields, std::string_view key) {
  const auto found = std::ranges::find(fields, key, &TEdidField::key);
  return found == fields.end() ? nullptr : &found->value;
}
