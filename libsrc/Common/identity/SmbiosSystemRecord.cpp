#include "Common/identity/SmbiosSystemRecord.h"

#include "Common/identity/SmbiosTable.h"

namespace {

// Offsets in the structure, from its type byte. The UUID arrived with version 2.1, SKU and family with 2.4.
constexpr size_t kManufacturer = 4;
constexpr size_t kProductName = 5;
constexpr size_t kVersion = 6;
constexpr size_t kSerialNumber = 7;
constexpr size_t kUuid = 8;
constexpr size_t kUuidSize = 16;
constexpr size_t kSkuNumber = 25;
constexpr size_t kFamily = 26;

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Text(const TSmbiosStructure& structure, size_t offset) { return std::string(structure.StringAt(offset)); }

std::string UuidText(const TSmbiosStructure& structure) {
  if (!structure.Holds(kUuid, kUuidSize)) return {};
  std::string text;
  for (size_t i = 0; i < kUuidSize; ++i) {
    const uint8_t byte = structure.Byte(kUuid + i);
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace

TSmbiosSystemRecord DecodeSmbiosSystemRecord(std::span<const uint8_t> raw) {
  const auto table = ParseSmbiosTable(raw);
  const auto* structure = table.Find(kSmbiosSystemInformation);
  if (!structure) return {};
  return {
      .manufacturer = Text(*structure, kManufacturer),
      .productName = Text(*structure, kProductName),
      .version = Text(*structure, kVersion),
      .serialNumber = Text(*structure, kSerialNumber),
      .uuid = UuidText(*structure),
      .skuNumber = Text(*structure, kSkuNumber),
      .family = Text(*structure, kFamily),
  };
}
