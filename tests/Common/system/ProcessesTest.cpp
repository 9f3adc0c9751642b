#include <gtest/gtest.h>

#include "Common/system/Processes.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(Processes, StartsInTheProgramsFolderAndWaitsForTheEnd) {
  const CStringW tool = InstallStandIn(L"MarkerWriter.exe", GetExeFolder() + L"tools\\");
  ASSERT_TRUE(ShellExecuteWait(tool, L"marker.txt", true));
  EXPECT_EQ(GetFile(GetExeFolder() + L"tools\\marker.txt"), "done");

  ASSERT_TRUE(RunElevatedAndWait(tool.GetString(), L"elevated.txt"));
  EXPECT_EQ(GetFile(GetExeFolder() + L"elevated.txt"), "done");

  EXPECT_FALSE(ShellExecuteWait(GetExeFolder() + L"missing.exe", L"", true));
  EXPECT_FALSE(RunElevatedAndWait((GetExeFolder() + L"missing.exe").GetString(), L""));
}

// A program of the suite may run for long: the wait lasts until its end, whenever that comes.
TEST(Processes, WaitsForAProgramThatRunsForLong) {
  const CStringW tool = InstallStandIn(L"MarkerWriter.exe", GetExeFolder() + L"tools\\");
  unsigned long exitCode = STILL_ACTIVE;
  ASSERT_TRUE(RunElevatedAndWait(tool.GetString(), L"late.txt 6000", exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(Exists(GetExeFolder() + L"late.txt"));
}

TEST(Processes, ABareNameIsFoundOnTheSearchPathWithoutAFolder) {
  // The current folder is the first place searched; the program then works in it.
  InstallStandIn(L"MarkerWriter.exe", GetExeFolder() + L"tools\\");
  ASSERT_TRUE(SetCurrentDirectoryW(GetExeFolder() + L"tools"));
  ASSERT_TRUE(ShellExecuteWait(L"MarkerWriter", L"bare.txt", true));
  EXPECT_EQ(GetFile(GetExeFolder() + L"tools\\bare.txt"), "done");
}

}  // namespace
