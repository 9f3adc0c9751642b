#pragma once

#include <cstdint>
#include <vector>

// The raw SMBIOS table with its 8-byte header, as the firmware hands it over (see SmbiosTable.h).
// Empty when there is none, when it does not fit in memory, or when its size changes between the two calls
// that read it.
std::vector<uint8_t> ReadSmbiosFirmwareTable();
