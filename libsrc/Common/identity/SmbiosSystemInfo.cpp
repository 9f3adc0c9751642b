#include "Common/identity/SmbiosSystemInfo.h"

#include <new>

#include "Common/identity/SmbiosFirmware.h"
#include "Common/identity/SmbiosSystemRecord.h"
#include "Common/text/Convert.h"

TSmbiosSystemInfo DecodeSmbiosSystemInfo(std::span<const uint8_t> raw) {
  const auto record = DecodeSmbiosSystemRecord(raw);
  return {
      .manufacturer = AnsiToWide(record.manufacturer),
      .productName = AnsiToWide(record.productName),
      .version = AnsiToWide(record.version),
      .serialNumber = AnsiToWide(record.serialNumber),
      .uuid = AnsiToWide(record.uuid),
      .skuNumber = AnsiToWide(record.skuNumber),
      .family = AnsiToWide(record.family),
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
