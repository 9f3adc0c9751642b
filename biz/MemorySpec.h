#pragma once

#include <utility>
#include <vector>

#include "Platform/CStringW.h"

// One memory position of the product specification: soldered memory or a socket. Sizes are in GB.
struct TMemorySpec {
  CStringW type;     // "DDR4"; the same for every position.
  CStringW size;     // "0" for an empty socket.
  CStringW speed;    // The same for every position.
  CStringW maxSize;  // The most that the position may hold.
  CStringW onBoard;  // "1" soldered, "0" a socket.
};

// True for exactly one of "0" to "9".
bool IsSingleDigit(const CStringW& text);

// The hardware service's (Name, Notes) items in the order given, read by their numbered labels.
struct TMemorySpecReading {
  std::vector<TMemorySpec> positions;
  // A socket whose maximum the items do not state ends the list before it.
  bool incomplete = false;
};
TMemorySpecReading ReadMemorySpecs(const std::vector<std::pair<CStringW, CStringW>>& items);
