#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Seconds on the performance counter.
inline double Now() {
  LARGE_INTEGER count{}, frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
double SecondsOf(Work&& work) {
  const double start = Now();
  work();
  return Now() - start;
}

inline double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  const size_t middle = samples.size() / 2;
  return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

struct TMedians {
  double numerator = 0;
  double denominator = 0;
  double Ratio() const { return numerator / denominator; }
};

// Runs the two sides in turn, round after round, so that a change in the machine's load falls on both;
// each side answers the figure that it measured in its round.
template <typename Numerator, typename Denominator>
TMedians MedianPair(int rounds, Numerator&& numerator, Denominator&& denominator) {
  std::vector<double> top, bottom;
  for (int round = 0; round < rounds; ++round) {
    top.push_back(numerator());
    bottom.push_back(denominator());
  }
  return {Median(top), Median(bottom)};
}

// The one line of a figure on standard output; what lies behind it goes to standard error.
inline void PrintFigure(const char* name, double value, double limit, const TMedians& medians, const char* unit) {
  std::printf("%s value=%.2f limit=%.2f\n", name, value, limit);
  std::fflush(stdout);
  std::fprintf(stderr, "  %s: medians %.6g %s / %.6g %s\n", name, medians.numerator, unit, medians.denominator, unit);
}
