#pragma once

// How a memory array's capacity is spread over its slots. Module i sits in slot i; a slot without a
// module gets an entry of its own that carries only its slot capacity. No Windows header.

#include <cstdint>
#include <vector>

#include "PluginApi/Messages.h"

// Every slot gets an equal share of the array's capacity, whatever sits in it.
void SpreadSlotsEvenly(std::vector<TMemoryModule>& modules, uint64_t arrayCapacity, uint32_t slots);

// On-board memory keeps its own capacity; the other slots share what it leaves of the array's
// capacity. Answers the number of on-board modules among the first `slots`.
uint32_t SpreadSlotsAroundOnBoard(std::vector<TMemoryModule>& modules, uint64_t arrayCapacity, uint32_t slots);
