#pragma once

// The base block of a monitor's EDID (VESA E-EDID, 128 bytes) as named text fields. The decoder reads
// only the bytes of the span it is given: a shorter block reads as if zeros followed its end, and the
// bytes after the base block (the extensions) are not read. No Windows header, so that it can be fuzzed
// on any system.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kEdidBlockSize = 128;
inline constexpr size_t kEdidDescriptorSize = 18;

struct TEdidField {
  std::string key;
  std::string value;
};

// The maker's name, the preferred timing, the image size, and the serial number and model texts.
// Always true.
bool ParserEDID(std::span<const uint8_t> edid, std::vector<TEdidField>& fields);

// Adds the active pixels of the first detailed timing and the image size of the first that has one.
// False when the descriptor is shorter than 18 bytes.
bool AddPreferredDetailedTiming(std::vector<TEdidField>& fields, std::span<const uint8_t> descriptor);

// The company behind the three-letter maker code; "Unknown Manufacturer" for a code it does not know.
std::string GetPnpManufacturerName(std::span<const uint8_t> edid);

// Upper-case hexadecimal, at least two digits.
std::string ToHexUpper(uint32_t number);

// The value of the first field with that key, or null.
const std::string* FindEdidField(const std::vector<TEdidField>& fields, std::string_view key);
