#include "Common/identity/SmbiosSystemInfo.h"

#include <new>
#include <string>

#include "Common/identity/SmbiosFirmware.h"
#include "Common/identity/SmbiosTable.h"
#include "Common/text/Convert.h"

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

CStringW Text(const TSmbiosStructure& structure, size_t offset) {
  return AnsiToWide(std::string(structure.StringAt(offset)));
}

CStringW UuidText(const TSmbiosStructure& structure) {
  if (!structure.Holds(kUuid, kUuidSize)) return {};
  CStringW text;
  for (size_t i = 0; i < kUuidSize; ++i) text += FormatText(L"%02X", structure.Byte(kUuid + i));
  return text;
}

}  // namespace

TSmbiosSystemInfo DecodeSmbiosSystemInfo(std::span<const uint8_t> raw) {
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

const TSmbiosSystemInfo& GetSmbiosSystemInfo() {
  static const TSmbiosSystemInfo info = [] {
    try {
      return DecodeSmbiosSystemInfo(ReadSmbiosFirmwareTable());
    } catch (const std::bad_alloc&) {
      return TSmbiosSystemInfo();
    }
  }();
  return info;
}
