#include <gmock/gmock.h>

#include "tests/plugin/FaultyReport.h"
#include "tests/support/HandleCount.h"

// A report of the simulated laptop, through the built DLL, while one thing goes wrong: a call that the
// machine answers fails, or answers fewer bytes than it would, or the properties of one WMI class are null or of
// another type than usual. It still gives nine responses in their order, leaves the categories that never met the fault
// as a clean report has them, and gives back every handle and WMI object. Each case runs in a process of its own, since
// the DLL computes many values once.
//
// scripts/test fails a table of calls, one of each kind, and cuts short a table of answers; with
// SURVEYOR_FAULT_SWEEP=1 every call that a clean report meets is failed, one at a time, and every answer of
// those kinds cut short.

namespace {

TEST(ReportFaults, CleanReportAnswersInOrderAndGivesBackWhatItTook) {
  ASSERT_GT(CountOwnHandles(), 0);  // Else a leaked handle would go unseen.
  const TReport& clean = CleanReport();
  // The first report of a process also leaves what Wine sets up once; the second one is measured.
  ExpectSound(Report(Laptop()), clean, [](const TAnswer&) { return false; });
  // A report that met no device would prove nothing.
  for (const TAnswer& answer : clean.answers) EXPECT_GT(answer.lines.size(), 1u) << "category " << answer.category;
}

}  // namespace
