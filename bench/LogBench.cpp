// The cost of a log line below the level against a line that is written.
#include "Common/system/Logger.h"
#include "bench/Measure.h"

namespace {

constexpr int kRounds = 15;
constexpr int kSuppressedLines = 200'000;
constexpr int kWrittenLines = 200;

}  // namespace

int main() {
  // The default level, info, writes LOG_INFO and leaves LOG_TRACE out.
  LOG_INFO(L"warming up %d", 0);
  const TMedians medians = MedianPair(
      kRounds,
      [] {
        return SecondsOf([] {
                 for (int line = 0; line < kSuppressedLines; ++line) LOG_TRACE(L"suppressed line %d", line);
               }) /
               kSuppressedLines;
      },
      [] {
        return SecondsOf([] {
                 for (int line = 0; line < kWrittenLines; ++line) LOG_INFO(L"written line %d", line);
               }) /
               kWrittenLines;
      });
  PrintFigure("log-suppressed", medians.Ratio(), 0.01, medians, "s per line");
}
