#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One broken form of a sound input, and what was done to it.
struct TMutation {
  std::string name;
  std::string text;
};

// Every broken form of a sound JSON text: cut short at several points; each member and element (to the
// first few of an array) replaced by a value of each other JSON type, cut short, made huge and nested
// 10,000 deep; every text made huge at once, and the whole text nested deep.
std::vector<TMutation> MutateJson(const std::string& sound);

// Every cut, then a sample of the rest chosen by the seed, the same on every run. With
// SURVEYOR_HOSTILE_ALL set in the environment, all of them.
std::vector<TMutation> Sample(std::vector<TMutation> mutations, size_t count, uint32_t seed);

// How deep the nested forms go.
inline constexpr int kNestingDepth = 10'000;
// Arrays nested this deep: "[[[...]]]".
std::string DeeplyNested(int depth = kNestingDepth);

// Every broken form of a sound text of no particular grammar: cut short, each of its first bytes replaced
// by each byte that means something to a parser, and repeated until huge.
std::vector<TMutation> MutateText(const std::string& sound);
