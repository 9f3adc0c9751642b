#include <gtest/gtest.h>

#include "Common/system/FileVersion.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(FileVersion, ReadsTheVersionResource) {
  const TFileVersion version = GetFileVersion(InstallStandIn(L"MarkerWriter.exe"));
  EXPECT_EQ(version.major, 2);
  EXPECT_EQ(version.minor, 5);
  EXPECT_EQ(version.build, 31234);
  EXPECT_EQ(version.revision, 7);
  EXPECT_EQ(FormatVersion(version), L"2.5.3123.0007");

  for (const TFileVersion failed : {GetFileVersion(GetExeFolder() + L"missing.exe"), GetExeFileVersion()}) {
    EXPECT_EQ(FormatVersion(failed), L"0.0.0");
    EXPECT_EQ(failed.revision, -1);
  }
}

TEST(FileVersion, FormatsUpToTheFirstAbsentPart) {
  struct {
    TFileVersion version;
    const wchar_t* text;
  } const versions[] = {
      {{1, 2, 3, 4}, L"1.2.3.0004"}, {{10, 0, 3, -1}, L"10.0.3"}, {{1, -1, 5, 5}, L"1"},
      {{-1, 2, 3, 4}, L""},          {{0, 0, 0, -1}, L"0.0.0"},   {{3, 1, 98765, 12345}, L"3.1.9876.12345"},
      {{1, 2, -1, 4}, L"1.2"},
  };
  for (const auto& [version, text] : versions) EXPECT_EQ(FormatVersion(version), text) << text;
}

}  // namespace
