#include "Common/identity/SmbiosTable.h"

#include <algorithm>

namespace {

constexpr size_t kRawHeaderSize = 8;
constexpr size_t kRawLengthOffset = 4;
// Type, length and handle.
constexpr size_t kStructureHeaderSize = 4;
constexpr uint8_t kEndOfTableLength = 4;

uint32_t ReadLittleEndian32(std::span<const uint8_t> bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Where the two zero bytes that close the string set begin, or npos when they are not in `bytes`.
size_t FindSetEnd(std::span<const uint8_t> bytes, size_t start) {
  for (size_t i = start; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view TSmbiosStructure::String(uint8_t number) const noexcept {
  if (number == 0) return {};
  const std::string_view set(reinterpret_cast<const char*>(strings.data()), strings.size());
  size_t start = 0;
  for (uint8_t index = 1; start < set.size(); ++index) {
    const size_t end = std::min(set.find('\0', start), set.size());
    if (index == number) return set.substr(start, end - start);
    start = end + 1;
  }
  return {};
}

const TSmbiosStructure* TSmbiosTable::Find(uint8_t type) const noexcept {
  const auto found = std::ranges::find(structures, type, &TSmbiosStructure::type);
  return found == structures.end() ? nullptr : &*found;
}

TSmbiosTable ParseSmbiosTable(std::span<const uint8_t> raw) {
  TSmbiosTable table;
  if (raw.size() < kRawHeaderSize) return table;
  table.majorVersion = raw[1];
  table.minorVersion = raw[2];

  // The header's length may claim more than arrived; the walk keeps to the smaller.
  const auto claimed = ReadLittleEndian32(raw.subspan(kRawLengthOffset, 4));
  const auto bytes = raw.subspan(kRawHeaderSize, std::min<size_t>(claimed, raw.size() - kRawHeaderSize));

  size_t position = 0;
  while (bytes.size() - position >= kStructureHeaderSize) {
    const uint8_t type = bytes[position];
    const uint8_t length = bytes[position + 1];
    if (type == kSmbiosEndOfTable && length == kEndOfTableLength) break;
    // A length of 0 would walk on the spot for ever.
    if (length < kStructureHeaderSize || length > bytes.size() - position) break;

    const size_t setStart = position + length;
    const size_t setEnd = FindSetEnd(bytes, setStart);
    if (setEnd == std::string_view::npos) break;

    table.structures.push_back({type, bytes.subspan(position, length), bytes.subspan(setStart, setEnd - setStart)});
    position = setEnd + 2;
  }
  return table;
}
