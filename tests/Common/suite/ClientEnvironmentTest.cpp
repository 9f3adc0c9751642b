#include <shlobj.h>

#include <gmock/gmock.h>

#include "Common/suite/ClientEnvironment.h"
#include "tests/support/Process.h"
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

constexpr wchar_t kSuiteKey[] = L"Software\\Ostrel\\Tidewatch";

TEST(ClientEnvironment, ReadsData32CfgBesideTheHostElseInTheInstallFolder) {
  const CStringW installed = GetExeFolder() + L"installed\\";
  PutRegistryText(HKEY_LOCAL_MACHINE, kSuiteKey, L"OstrelInstallPath", installed);
  EXPECT_EQ(GetInstallPath(), installed);
  PutFile(installed + L"data32.cfg", "channel:installed\nversionCode: 9 \n");
  EXPECT_EQ(ReadData32CfgValue(L"channel"), L"installed\nversionCode: 9");  // Lines end in CR LF.

  PutFile(L"data32.cfg", "\xEF\xBB\xBFname:名称\r\nchannel:  ABC  \r\nversionCode:12");
  EXPECT_EQ(GetChannel(), L"ABC");
  EXPECT_EQ(ReadData32CfgValue(L"versionCode"), L"12");
  EXPECT_EQ(ReadData32CfgValue(L"name"), L"名称");
  EXPECT_EQ(ReadData32CfgValue(L"Channel"), L"");
  EXPECT_EQ(ReadData32CfgValue(L""), L"");
  PutFile(L"data32.cfg", "channel:changed\r\n");
  EXPECT_EQ(GetChannel(), L"ABC");
}

TEST(ClientEnvironment, ReadsTheTwoSwitchesFromTheRegistry) {
  EXPECT_FALSE(IsVelariumEnabled());
  EXPECT_FALSE(IsTopSpeedMode());
  PutRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ostrel\\Velarium", L"EnableVelarium", L"1");
  PutRegistryDword(HKEY_CURRENT_USER, L"SOFTWARE\\Ostrel\\TideWatch\\Configs", L"topspeedmode", 1);
  EXPECT_TRUE(IsVelariumEnabled());
  EXPECT_TRUE(IsTopSpeedMode());
  PutRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ostrel\\Velarium", L"EnableVelarium", L"yes");
  PutRegistryDword(HKEY_CURRENT_USER, L"SOFTWARE\\Ostrel\\TideWatch\\Configs", L"topspeedmode", 2);
  EXPECT_FALSE(IsVelariumEnabled());
  EXPECT_FALSE(IsTopSpeedMode());
}

TEST(ClientEnvironment, ZipsAFolderWithTheArchiverIntoAZipThatUnzipReads) {
  PutFile(L"logs\\first.log", "first");
  PutFile(L"logs\\日志\\second.log", "second");
  InstallStandIn(L"packrun.exe");
  const CStringW zip = GetExeFolder() + L"logs.zip";
  EXPECT_NE(ZipFolder(GetExeFolder() + L"logs\\", zip), 0);

  EXPECT_EQ(RunUnixTool({"unzip", "-tq", UnixPath(zip)}).exitCode, 0);
  // Names and contents as python's zipfile reads them.
  const TProcessResult listed = RunUnixTool({"python3", "-c",
                                             "import sys, zipfile\n"
                                             "for entry in sorted(zipfile.ZipFile(sys.argv[1]).namelist()):\n"
                                             "  print(entry, zipfile.ZipFile(sys.argv[1]).read(entry).decode())",
                                             UnixPath(zip)});
  EXPECT_EQ(listed.output, "first.log first\n日志/second.log second\n") << listed.errors;
}

TEST(ClientEnvironment, ZipsNothingWithoutTheArchiverOrWhenItFails) {
  PutFile(L"logs\\first.log", "first");
  EXPECT_EQ(ZipFolder(GetExeFolder() + L"logs", L"logs.zip"), 0);  // No archiver anywhere.

  const CStringW installed = GetExeFolder() + L"installed\\";
  PutRegistryText(HKEY_LOCAL_MACHINE, kSuiteKey, L"OstrelInstallPath", installed);
  InstallStandIn(L"packrun.exe", installed);
  EXPECT_EQ(ZipFolder(GetExeFolder() + L"absent", GetExeFolder() + L"absent.zip"), 0);
  EXPECT_FALSE(Exists(L"absent.zip"));
  // A quote would let the path out of its quotes.
  EXPECT_EQ(ZipFolder(GetExeFolder() + L"logs\" -r -y", GetExeFolder() + L"quoted.zip"), 0);
  EXPECT_NE(ZipFolder(GetExeFolder() + L"logs", GetExeFolder() + L"installed.zip"), 0);
}

}  // namespace
