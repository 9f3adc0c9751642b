#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "Common/system/Files.h"
#include "Platform/Handle.h"
#include "tests/support/Sandbox.h"

namespace {

using namespace std::string_literals;

// HRESULT_FROM_WIN32 of ERROR_PATH_NOT_FOUND and of ERROR_SHARING_VIOLATION, as signed numbers.
constexpr long kPathNotFound = 0x80070003L - 0x100000000LL;
constexpr long kSharingViolation = 0x80070020L - 0x100000000LL;

// Holds a file open without sharing it.
CFileHandle Lock(const CStringW& path) {
  return CFileHandle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
}

TEST(Files, ReadsWholeFilesOrNothing) {
  const CStringW path = GetExeFolder() + L"ten.bin";
  PutFile(path,
          "0123\0"
          "56789"s);

  auto data = std::make_unique<char[]>(1);
  uint64_t size = 0;
  ASSERT_TRUE(ReadFileBytes(path, data, size));
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::string(data.get(), 11),
            "0123\0"
            "56789\0"s);

  std::string bytes = "old";
  EXPECT_TRUE(ReadFileToString(path, bytes, true));
  EXPECT_EQ(bytes,
            "0123\0"
            "56789\0"s);
  EXPECT_TRUE(ReadFileToString(path, bytes, false));
  EXPECT_EQ(bytes,
            "0123\0"
            "56789"s);
  EXPECT_EQ(GetFileSize64(path), 10u);

  // Missing, and held by another without sharing: neither output changes.
  const char* const held = data.get();
  for (const CStringW& unreadable : {GetExeFolder() + L"missing.bin", GetExeFolder() + L"locked.bin"}) {
    const CFileHandle lock = unreadable.Contains(L"locked") ? Lock(unreadable) : CFileHandle();
    EXPECT_FALSE(ReadFileBytes(unreadable, data, size));
    EXPECT_EQ(data.get(), held);
    EXPECT_EQ(size, 10u);
    EXPECT_FALSE(ReadFileToString(unreadable, bytes, true));
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(GetFileSize64(unreadable), 0u);
    EXPECT_EQ(ReadTextFile(unreadable, kTextDetect), L"");
  }
}

TEST(Files, DecodesTextsByTheirEncoding) {
  struct {
    std::string bytes;
    int encoding;
    const wchar_t* expected;
  } const texts[] = {
      {"", kTextUtf16, L""},
      {"", kTextUtf8, L""},
      {"", kTextDetect, L""},
      {"\xFF\xFE"
       "a\0\xE9\0"s,
       kTextUtf16, L"aé"},
      {"a\0b\0\0\0c\0"s, kTextUtf16, L"ab"},
      {"a\0b\0c"s, kTextUtf16, L"ab"},  // An odd byte is no character.
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       kTextUtf8, L"café"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       kTextDetect, L"café"},
      {"\xE5\x90\x8D\xE7\xA7\xB0", kTextDetect, L"名称"},
      {"\xEF\xBB\xBF", kTextDetect, L""},
      {"caf\xE9 ok", kTextDetect, L"café ok"},  // Not UTF-8: the code page.
      {"ab\0cd"s, kTextDetect, L"ab"},
      {"\xC3\xA9\0\xFF"s, kTextUtf8, L"é"},
  };
  for (const auto& text : texts) {
    EXPECT_EQ(DecodeText(text.bytes, text.encoding), text.expected) << text.bytes << " as " << text.encoding;
  }

  PutFile(GetExeFolder() + L"text.txt",
          "\xEF\xBB\xBF"
          "caf\xC3\xA9");
  EXPECT_EQ(ReadTextFile(GetExeFolder() + L"text.txt", kTextDetect), L"café");
  PutFile(GetExeFolder() + L"empty.txt", "");
  EXPECT_EQ(ReadTextFile(GetExeFolder() + L"empty.txt", kTextUtf16), L"");
}

TEST(Files, DetectsTextInTheChineseCodePageInCp936) {
  EXPECT_EQ(DecodeText("\xD6\xD0\xCE\xC4", kTextDetect), L"中文");
  EXPECT_EQ(DecodeText("\xE4\xB8\xAD\xE6\x96\x87", kTextDetect), L"中文");
}

TEST(Files, TellsMultiByteUtf8) {
  struct {
    std::string bytes;
    bool expected;
  } const cases[] = {
      {"", false},
      {"ascii", false},
      {"\xC3\xA9", true},
      {"\x80", false},
      {"\xC3", false},
      {"\xC3\x41", false},
      {"a\xF0\x9F\x94\x8B", true},
      {"\xC0\x80", true},  // Overlong, and accepted.
      {"\xFF\x80\x80\x80\x80\x80\x80\x80", true},
      {"\xFF\x80\x80\x80\x80\x80\x80", false},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(IsMultiByteUtf8(bytes), expected) << bytes;
}

TEST(Files, WritesOrSaysWhatFailed) {
  const CStringW path = GetExeFolder() + L"out.bin";
  CStringW error = L"untouched";
  ASSERT_TRUE(WriteFileBytes(path, "a\0b", 3, &error));
  EXPECT_EQ(GetFile(path), "a\0b"s);
  EXPECT_EQ(error, L"untouched");
  ASSERT_TRUE(WriteFileBytes(path, "c", 1));
  EXPECT_EQ(GetFile(path), "c");

  const CStringW missing = GetExeFolder() + L"missing\\out.bin";
  EXPECT_FALSE(WriteFileBytes(missing, "x", 1, &error));
  EXPECT_EQ(error, FormatText(L"file.Create error:%ld, file path:%s", kPathNotFound, missing));
  EXPECT_EQ(error, L"file.Create error:-2147024893, file path:C:\\TideWatch\\missing\\out.bin");

  const CFileHandle lock = Lock(path);
  EXPECT_FALSE(WriteFileBytes(path, "x", 1, &error));
  EXPECT_EQ(error, FormatText(L"file.Create error:%ld, file path:%s", kSharingViolation, path));
}

TEST(Files, MovesCopiesAndDeletes) {
  const CStringW folder = GetExeFolder();
  PutFile(folder + L"a.txt", "new");
  PutFile(folder + L"b.txt", "old");
  ASSERT_TRUE(MoveFileReplace(folder + L"a.txt", folder + L"b.txt"));
  EXPECT_EQ(GetFile(folder + L"b.txt"), "new");
  EXPECT_FALSE(FileExists(folder + L"a.txt"));

  // A failed move keeps what was there.
  EXPECT_FALSE(MoveFileReplace(folder + L"a.txt", folder + L"b.txt"));
  EXPECT_EQ(GetFile(folder + L"b.txt"), "new");

  EXPECT_TRUE(CopyFileOverwrite(folder + L"b.txt", folder + L"c.txt"));
  PutFile(folder + L"b.txt", "newer");
  EXPECT_TRUE(CopyFileOverwrite(folder + L"b.txt", folder + L"c.txt"));
  EXPECT_EQ(GetFile(folder + L"c.txt"), "newer");

  ASSERT_TRUE(SetFileAttributesW(folder + L"c.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(DeleteFileForce(folder + L"c.txt"));
  EXPECT_FALSE(FileExists(folder + L"c.txt"));
  EXPECT_FALSE(DeleteFileForce(folder + L"c.txt"));

  EXPECT_TRUE(IsDirectory(folder));
  EXPECT_FALSE(IsDirectory(folder + L"b.txt"));
  EXPECT_EQ(GetFileNamePart(L"C:\\a\\b.dll"), L"b.dll");
  EXPECT_EQ(GetFileNamePart(L"C:\\a\\"), L"a\\");
}

}  // namespace
