#include <gtest/gtest.h>

#include "Common/system/ModulePath.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(ModulePath, FoldersEndInABackslashAndNamesMatchTheEndOfThePath) {
  EXPECT_EQ(GetExeFolder(), L"C:\\TideWatch\\");
  EXPECT_EQ(GetCurrentModuleFolder(), L"C:\\TideWatch\\");
  EXPECT_EQ(GetCurrentModuleFolderUncached(), L"C:\\TideWatch\\");
  EXPECT_EQ(GetCurrentModuleHandleUncached(), GetModuleHandleW(nullptr));
  EXPECT_EQ(GetParentFolder(L"C:\\a\\b.dll"), L"C:\\a\\");
  EXPECT_EQ(GetParentFolder(L""), L"");

  EXPECT_TRUE(IsCurrentModuleNamed(L"COMMONTESTS.EXE"));
  EXPECT_TRUE(IsCurrentModuleNamed(L"Tests.exe"));
  EXPECT_FALSE(IsCurrentModuleNamed(L"e"));  // It also occurs earlier.
  EXPECT_FALSE(IsCurrentModuleNamed(L"x" + GetExePath()));
}

}  // namespace
