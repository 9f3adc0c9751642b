#include <shlobj.h>

#include <gmock/gmock.h>

#include "Common/suite/ClientEnvironment.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(ClientEnvironment, KeepsTheSuitesDataBelowTheMachinesProgramData) {
  wchar_t programData[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, programData, CSIDL_COMMON_APPDATA, FALSE));
  const CStringW folder = GetProgramDataFolder();
  EXPECT_EQ(folder, CStringW(programData) + L"\\Ostrel\\sitehaven\\");
  EXPECT_TRUE(Exists(folder));
  EXPECT_EQ(GetData32CfgFolder(), GetExeFolder());
}

TEST(ClientEnvironment, GivesNoAccountNameForALocalAccount) {
  wchar_t name[50] = {};
  EXPECT_FALSE(GetWorkstationUserName(name));
  EXPECT_NE(name[0], L'\0');
  EXPECT_EQ(GetWindowsAccountName(), L"");
}

}  // namespace
