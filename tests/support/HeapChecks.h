#pragma once

#include <cstddef>

// Whether the process heap sets each freed block aside instead of handing it out again, as a checking
// heap does to catch late writes (Wine's under WINEDEBUG=warn+heap keeps the last 1,024 freed blocks of
// each heap, and pads every block besides). What the process has committed then grows with what it has
// freed, and is no measure of what the code holds.
bool HeapKeepsFreedBlocks();

// Whether every heap of the process passes HeapValidate. A checking heap pads each block and fills each
// block it keeps, and finds a write past a block's end or into a freed block only when asked.
bool HeapsAreWhole();

// The blocks in use in the heap that new and malloc take from: msvcrt's, which every module of the
// process shares. What a module leaks, however small, stays there as blocks.
struct THeapUse {
  size_t blocks = 0;
  size_t bytes = 0;
};
THeapUse HeapUseOfNew();
