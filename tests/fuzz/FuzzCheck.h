#pragma once

#include <cstdio>
#include <cstdlib>

// A property that a decoded record keeps for any input. A breach ends the run, as a crash does, so
// that libFuzzer keeps the input that caused it.
inline void FuzzCheck(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", property);
  std::abort();
}
