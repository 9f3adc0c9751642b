// The machine's clock: "time": "2024-05-06 07:08:09.007", in UTC, stands still at that moment, and the
// local time is that moment in Windows' own time zone. Without it, the clock is Windows' own.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"

namespace {

// The description's moment, or nothing when it gives none. Throws std::runtime_error for another text.
std::optional<SYSTEMTIME> MachineTime() {
  const auto text = sim::Machine()["time"].Text();
  if (!text) return std::nullopt;
  SYSTEMTIME time{};
  FILETIME since1601{};
  int end = 0;
  const bool read = std::sscanf(text->c_str(), "%4hu-%2hu-%2hu %2hu:%2hu:%2hu.%3hu%n", &time.wYear, &time.wMonth,
                                &time.wDay, &time.wHour, &time.wMinute, &time.wSecond, &time.wMilliseconds, &end) == 7;
  // The round trip checks the date and fills in the day of the week.
  if (!read || static_cast<size_t>(end) != text->size() || !SystemTimeToFileTime(&time, &since1601) ||
      !FileTimeToSystemTime(&since1601, &time)) {
    throw std::runtime_error("a machine's time is \"YYYY-MM-DD hh:mm:ss.mmm\", not \"" + *text + "\"");
  }
  return time;
}

void WINAPI AnswerGetSystemTime(SYSTEMTIME* time) {
  if (const auto fixed = MachineTime()) {
    *time = *fixed;
    return;
  }
  SIM_REAL("kernel32.dll", GetSystemTime)(time);
}

void WINAPI AnswerGetLocalTime(SYSTEMTIME* time) {
  if (const auto fixed = MachineTime()) {
    SystemTimeToTzSpecificLocalTime(nullptr, &*fixed, time);
    return;
  }
  SIM_REAL("kernel32.dll", GetLocalTime)(time);
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("kernel32.dll", GetSystemTime),
    SIM_ANSWER("kernel32.dll", GetLocalTime),
};

}  // namespace

namespace sim {

std::span<const TAnswer> ClockAnswers() { return kAnswers; }

}  // namespace sim
