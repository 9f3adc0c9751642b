#pragma once

// The memory devices of a raw SMBIOS table (type 17). No Windows header, so that it can be fuzzed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/identity/SmbiosTable.h"

// Memory device, offset 0Eh: how the memory is packaged.
inline constexpr size_t kMemoryDeviceFormFactor = 0x0E;
// Memory device, offset 10h: the number of the text that names the socket or the board position.
inline constexpr size_t kMemoryDeviceLocator = 0x10;

inline constexpr uint8_t kFormFactorRowOfChips = 0x0B;  // soldered to the board
inline constexpr uint8_t kFormFactorSodimm = 0x0D;      // a module in a socket

// The probe looks at no more devices than this.
inline constexpr size_t kMaxMemoryDevices = 8;

// The first memory devices of the table, in table order; they point into it.
std::vector<const TSmbiosStructure*> FindSmbiosMemoryDevices(const TSmbiosTable& table);
