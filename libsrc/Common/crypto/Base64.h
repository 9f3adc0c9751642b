#pragma once

#include <cstdlib>
#include <memory>

struct TFreeDeleter {
  void operator()(void* block) const noexcept { std::free(block); }
};
// A terminated text in a block from malloc.
using CMallocText = std::unique_ptr<char, TFreeDeleter>;

// Standard Base64 with "=" padding, on one line. Null when memory runs out.
CMallocText Base64Encode(const void* data, size_t length);
