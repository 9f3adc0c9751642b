#include <windows.h>

#include <gtest/gtest.h>

#include "Common/system/Folders.h"
#include "tests/support/Sandbox.h"

namespace {

CStringW Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  GetEnvironmentVariableW(name, value, MAX_PATH);
  return value;
}

TEST(Folders, ResetEmptiesOrCreatesAndAnswersWhetherTheFolderIsThere) {
  const CStringW folder = GetExeFolder() + L"logs";
  PutFile(folder + L"\\a.log", "a");
  PutFile(folder + L"\\sub\\deeper\\b.log", "b");
  PutFile(folder + L"\\kept\\read-only.log", "c");
  ASSERT_TRUE(SetFileAttributesW(folder + L"\\kept\\read-only.log", FILE_ATTRIBUTE_READONLY));

  EXPECT_TRUE(ResetFolder(folder + L"\\"));
  EXPECT_TRUE(Exists(folder));
  EXPECT_FALSE(Exists(folder + L"\\a.log"));
  EXPECT_FALSE(Exists(folder + L"\\sub"));
  EXPECT_TRUE(Exists(folder + L"\\kept\\read-only.log"));

  const CStringW fresh = GetExeFolder() + L"new\\nested\\folder";
  EXPECT_TRUE(ResetFolder(fresh));
  EXPECT_TRUE(Exists(fresh));

  // Nothing can be made under a file.
  PutFile(GetExeFolder() + L"file", "");
  EXPECT_FALSE(ResetFolder(GetExeFolder() + L"file\\sub"));
  EXPECT_FALSE(CreateFolderTree(GetExeFolder() + L"file\\sub"));
  EXPECT_TRUE(CreateFolderTree(GetExeFolder() + L"x\\y"));
  EXPECT_TRUE(CreateFolderTree(GetExeFolder() + L"x\\y"));
}

TEST(Folders, AnEmptyFolderTextDeletesNothing) {
  const CStringW marker = L"C:\\surveyor-root-marker.txt";
  PutFile(marker, "stays");
  DeleteFolderContents(L"", true, true);
  DeleteFolderContents(nullptr, true, true);
  EXPECT_FALSE(ResetFolder(L""));
  EXPECT_TRUE(Exists(marker));
  EXPECT_TRUE(DeleteFileW(marker));
}

TEST(Folders, DeletesOnlyWhatTheFlagsAllow) {
  const CStringW folder = GetExeFolder() + L"cache";
  PutFile(folder + L"\\top.bin", "");
  PutFile(folder + L"\\sub\\inner.bin", "");

  DeleteFolderContents(folder, false, true);
  EXPECT_FALSE(Exists(folder + L"\\top.bin"));
  EXPECT_TRUE(Exists(folder + L"\\sub\\inner.bin"));

  DeleteFolderContents(folder, true, false);
  EXPECT_FALSE(Exists(folder + L"\\sub\\inner.bin"));
  EXPECT_TRUE(Exists(folder + L"\\sub"));
}

TEST(Folders, CopiesATreeAndRefusesPathsThatDoNotFit) {
  const CStringW source = GetExeFolder() + L"source";
  PutFile(source + L"\\a.txt", "a");
  PutFile(source + L"\\sub\\b.txt", "b");
  ASSERT_TRUE(CopyFolderShell(source + L"\\", GetExeFolder() + L"copy\\"));
  EXPECT_EQ(GetFile(GetExeFolder() + L"copy\\a.txt"), "a");
  EXPECT_EQ(GetFile(GetExeFolder() + L"copy\\sub\\b.txt"), "b");

  // 258 characters fit with the two terminators; one more would have been cut to another path.
  const CStringW longest = GetExeFolder() + CStringW(std::wstring(258 - GetExeFolder().GetLength(), L'l'));
  ASSERT_EQ(longest.GetLength(), 258);
  EXPECT_FALSE(CopyFolderShell(source, longest + L"l"));
  EXPECT_FALSE(CopyFolderShell(longest + L"l", source));
  EXPECT_FALSE(Exists(longest));
  EXPECT_FALSE(CopyFolderShell(L"", source));
}

TEST(Folders, ExpandsTokensInAnyCase) {
  EXPECT_EQ(ExpandFolderToken(L"%WINDOWS DIRECTORY%"), L"C:\\windows");
  EXPECT_EQ(ExpandFolderToken(L"%SystemRoot Directory%"), L"C:\\windows\\system32");
  EXPECT_EQ(ExpandFolderToken(L"%TEMP%\\x"), std::wstring(Environment(L"TEMP").GetString()) + L"\\x");

  ASSERT_TRUE(SetEnvironmentVariableW(L"surveyortoken", L"D:\\data"));
  EXPECT_EQ(ExpandFolderToken(L"SurveyorToken"), L"D:\\data");
  EXPECT_EQ(ExpandFolderToken(L"NoSuchVariable"), L"");
  EXPECT_EQ(ExpandFolderToken(L""), L"");
  EXPECT_EQ(ToLowerCopy(L"ÀB c"), L"àb c");

  EXPECT_EQ(GetLocalAppDataFolder(), Environment(L"LOCALAPPDATA") + L"\\");
  EXPECT_EQ(GetDataFolder(), Environment(L"LOCALAPPDATA") + L"\\ostrel\\sitehaven\\");
  EXPECT_FALSE(Exists(GetDataFolder()));
}

}  // namespace
