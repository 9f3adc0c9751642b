#pragma once

#include <cstdint>
#include <string>

#include "Common/identity/SmbiosTable.h"
#include "Platform/CStringW.h"
#include "PluginApi/Messages.h"

// The machine's memory from Win32_PhysicalMemory and Win32_PhysicalMemoryArray over a WMI connection of
// its own: the installed amount, one record per module, the largest capacity the boards accept, and an
// entry for every empty slot. Which modules are soldered to the board comes from WMI and, when asked
// for, from the SMBIOS memory devices, whose form factor is more reliable on some machines.

enum EMemoryProbeResult : int {
  kMemoryProbeDone = 0,
  kMemoryProbeNoLocator,
  kMemoryProbeNotConnected,
  kMemoryProbeNoProxyBlanket,
  kMemoryProbeModulesFailed,
  kMemoryProbeArraysFailed,
};

// The installed capacity is set whatever the result; the modules read before a failure stay.
int QueryMemoryInformation(MemoryInformationResponse& memory, bool useSmbios);

// Text `number` of a structure, from the OEM code page; "Null String" for 0 or a number it lacks.
std::wstring GetSmbiosString(const TSmbiosStructure& structure, uint8_t number);
CStringW GetSmbiosStringW(const TSmbiosStructure& structure, uint8_t number);

// The machine types, as regular expressions joined by ";", that spread the slots around on-board memory.
inline constexpr wchar_t kOnBoardSlotMachines[] = L".*brightu.*qc.*2019.*";
