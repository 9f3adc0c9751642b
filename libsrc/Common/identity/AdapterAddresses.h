#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Platform/CStringW.h"

// The network adapters' addresses that identify the machine.

// The first adapter's address as "0A-1B-2C-3D-4E-5F", looked up once it is known and kept until unload.
// True, with the text as it was, when there is no adapter; false when the adapters cannot be listed.
bool GetMacAddress(CStringW& out);

// The address of the physical Wi-Fi adapter, or else of the physical Ethernet adapter, as 12 lower-case
// hexadecimal digits for a 6-byte address. Empty when none qualifies.
CStringW GetPhysicalAdapterMac();

// Whether the adapter, by its GUID name, is on a PCI or USB bus rather than virtual.
bool IsPhysicalAdapter(const char* name);

// What the choices read of an adapter.
struct TAdapter {
  std::string name;
  uint32_t type = 0;  // IF_TYPE_*, which the older list calls MIB_IF_TYPE_*.
  std::vector<uint8_t> address;
};

// The first adapter that is neither "other" nor the loopback; null when there is none.
const TAdapter* ChooseFirstAdapter(std::span<const TAdapter> adapters);
// A physical Wi-Fi adapter wins over a physical Ethernet one; null when there is neither.
const TAdapter* ChoosePhysicalAdapter(std::span<const TAdapter> adapters,
                                      const std::function<bool(const std::string& name)>& isPhysical);
