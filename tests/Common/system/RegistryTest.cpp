#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/system/ConsoleUser.h"
#include "Common/system/Registry.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"

namespace {

constexpr wchar_t kKey[] = L"Software\\Ostrel\\TideWatch\\Test";

void PutRaw(HKEY root, const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
  ASSERT_EQ(RegSetKeyValueW(root, kKey, name, type, data, bytes), ERROR_SUCCESS);
}

TEST(Registry, KeyHandleNeverClosesARootAndKeepsItsKeyWhenOpeningFails) {
  winreg::RegKeyHandle root(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(root.Close(), ERROR_SUCCESS);
  EXPECT_EQ(root.Get(), nullptr);
  winreg::RegKeyHandle software;
  EXPECT_EQ(software.TryOpen(HKEY_LOCAL_MACHINE, L"Software", KEY_READ), ERROR_SUCCESS);

  PutRegistryText(HKEY_CURRENT_USER, kKey, L"Name", L"kept");
  winreg::RegKeyHandle key;
  ASSERT_EQ(key.TryOpen(HKEY_CURRENT_USER, kKey, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(key.TryOpen(HKEY_CURRENT_USER, L"Software\\Ostrel\\Missing", KEY_READ), ERROR_FILE_NOT_FOUND);
  std::wstring text;
  EXPECT_EQ(key.ReadString(L"Name", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"kept");
}

TEST(Registry, KeyHandleReadsTypedValues) {
  const uint64_t big = 0x1122334455667788;
  const DWORD small = 7;
  PutRaw(HKEY_CURRENT_USER, L"Qword", REG_QWORD, &big, sizeof(big));
  PutRaw(HKEY_CURRENT_USER, L"Dword", REG_DWORD, &small, sizeof(small));
  PutRaw(HKEY_CURRENT_USER, L"Empty", REG_SZ, L"", sizeof(wchar_t));
  PutRaw(HKEY_CURRENT_USER, L"Bare", REG_SZ, L"abc", 3 * sizeof(wchar_t));  // No terminator.
  winreg::RegKeyHandle key;
  ASSERT_EQ(key.TryOpen(HKEY_CURRENT_USER, kKey, KEY_READ), ERROR_SUCCESS);

  uint64_t number = 1;
  EXPECT_EQ(key.ReadQword(L"Qword", number), ERROR_SUCCESS);
  EXPECT_EQ(number, big);
  EXPECT_NE(key.ReadQword(L"Dword", number), ERROR_SUCCESS);
  EXPECT_EQ(number, 0u);

  std::wstring text = L"old";
  EXPECT_EQ(key.ReadString(L"Empty", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"");
  EXPECT_EQ(key.ReadString(L"Bare", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"abc");
  text = L"old";
  EXPECT_NE(key.ReadString(L"Dword", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"");
  EXPECT_EQ(key.ReadString(L"Missing", text), ERROR_FILE_NOT_FOUND);

  std::wstring found;
  EXPECT_TRUE(ReadHklmString(L"Software\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName", KEY_READ, found));
  EXPECT_EQ(found,
            GetRegistryValue(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName")
                .GetString());
  EXPECT_FALSE(ReadHklmString(L"Software\\Ostrel\\Missing", L"x", KEY_READ, found));

  number = 0;
  EXPECT_TRUE(ReadHkcuQword(kKey, L"Qword", KEY_READ, number));
  EXPECT_EQ(number, big);
  EXPECT_FALSE(ReadHkcuQword(kKey, L"Dword", KEY_READ, number));
}

TEST(Registry, EnumeratesSubKeysOrThrows) {
  for (const wchar_t* name : {L"b", L"a", L"GPU"})
    PutRegistryText(HKEY_CURRENT_USER, FormatText(L"%s\\%s", kKey, name), L"", L"");
  winreg::RegKeyHandle key;
  ASSERT_EQ(key.TryOpen(HKEY_CURRENT_USER, kKey, KEY_READ), ERROR_SUCCESS);
  std::vector<std::wstring> names = key.EnumSubKeys();
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"GPU", L"a", L"b"}));

  try {
    winreg::RegKeyHandle().EnumSubKeys();
    FAIL() << "A missing key was enumerated";
  } catch (const winreg::RegException& error) {
    EXPECT_EQ(error.code(), std::error_code(ERROR_INVALID_HANDLE, std::system_category()));
    EXPECT_STREQ(
        error.what(),
        ("RegQueryInfoKeyW failed while preparing for subkey enumeration.: " + error.code().message()).c_str());
  }
}

TEST(Registry, WritesTextsWithoutTerminatorAndReadsThemBack) {
  // Wine adds the terminator that Windows would store without, so only the text can be compared.
  ASSERT_TRUE(RegWriteValue(kKey, L"Text", L"abc", true, HKEY_CURRENT_USER));
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kKey, L"Text"), L"abc");

  CStringW text = L"old";
  EXPECT_TRUE(RegReadString(kKey, L"Text", HKEY_CURRENT_USER, text));
  EXPECT_EQ(text, L"abc");
  ASSERT_TRUE(RegWriteValue(kKey, L"Text", L"名称", false, HKEY_CURRENT_USER));
  EXPECT_TRUE(RegReadString(kKey, L"Text", HKEY_CURRENT_USER, text));
  EXPECT_EQ(text, L"名称");

  // Every failure leaves the text as it was.
  text = L"old";
  EXPECT_FALSE(RegReadString(kKey, L"Missing", HKEY_CURRENT_USER, text));
  EXPECT_FALSE(RegReadString(L"Software\\Ostrel\\Missing", L"Text", HKEY_CURRENT_USER, text));
  const std::wstring huge(10240, L'x');  // 20480 bytes and a terminator.
  PutRaw(HKEY_CURRENT_USER, L"Huge", REG_SZ, huge.c_str(), (huge.size() + 1) * sizeof(wchar_t));
  EXPECT_FALSE(RegReadString(kKey, L"Huge", HKEY_CURRENT_USER, text));
  EXPECT_EQ(text, L"old");

  // The largest value that fits.
  PutRaw(HKEY_CURRENT_USER, L"Full", REG_SZ, huge.c_str() + 1, huge.size() * sizeof(wchar_t));
  EXPECT_TRUE(RegReadString(kKey, L"Full", HKEY_CURRENT_USER, text));
  EXPECT_EQ(text.GetLength(), 10239);

  EXPECT_FALSE(RegWriteValue(kKey, L"x", L"y", false, nullptr));

  ASSERT_TRUE(RegWriteValue(L"Software\\Ostrel\\Tidewatch", L"WlanLanId", L"lan-7", false, HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(RegReadHklmString(L"Software\\Ostrel\\Tidewatch", L"WlanLanId", false, text));
  EXPECT_EQ(text, L"lan-7");
  EXPECT_TRUE(RegReadHklmStringEx(L"Software\\Ostrel\\Tidewatch", L"WlanLanId", KEY_WOW64_64KEY, text));
  EXPECT_EQ(text, L"lan-7");
}

// A 32-bit Wine has one registry view, so only the access that each opening asks for tells the view.
TEST(Registry, AsksForTheViewThatEachReaderAndWriterIsFor) {
  constexpr wchar_t kVersionKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
  CSimulatedMachine machine("{}");
  machine.Attach(GetModuleHandleW(nullptr));
  PutRegistryText(HKEY_CURRENT_USER, kKey, L"Text", L"abc");
  machine.StartRecording();
  CStringW text;
  EXPECT_TRUE(RegReadString(kKey, L"Text", HKEY_CURRENT_USER, text));
  EXPECT_TRUE(RegReadHklmString(kVersionKey, L"ProductName", false, text));
  EXPECT_TRUE(RegWriteValue(kKey, L"Text", L"abc", true, HKEY_CURRENT_USER));
  EXPECT_TRUE(RegWriteValue(kKey, L"Text", L"abc", false, HKEY_CURRENT_USER));
  const std::vector<sim::TKeyOpening> expected = {
      {"RegOpenKeyExW", kKey, KEY_READ | KEY_WOW64_64KEY},  // The string reader always reads the 64-bit view.
      {"RegOpenKeyExW", kVersionKey, KEY_READ},
      {"RegCreateKeyExW", kKey, KEY_ALL_ACCESS | KEY_WOW64_64KEY},
      {"RegCreateKeyExW", kKey, KEY_ALL_ACCESS},
  };
  EXPECT_EQ(machine.KeyOpenings(), expected);
}

TEST(Registry, DwordsGoBothWaysAndLargerValuesAreRefused) {
  constexpr wchar_t kConfigs[] = L"SOFTWARE\\Ostrel\\TideWatch\\Configs";
  ASSERT_TRUE(RegWriteHkcuDword(kConfigs, L"topspeedmode", true, 1));
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kConfigs, L"topspeedmode"), L"dword:1");
  DWORD value = 9;
  EXPECT_TRUE(RegReadHkcuDword(kConfigs, L"topspeedmode", value));
  EXPECT_EQ(value, 1u);

  const uint64_t big = 5;
  PutRaw(HKEY_CURRENT_USER, L"Qword", REG_QWORD, &big, sizeof(big));
  value = 9;
  EXPECT_FALSE(RegReadHkcuDword(kKey, L"Qword", false, value));
  EXPECT_FALSE(RegReadHkcuDword(kKey, L"Missing", false, value));
  EXPECT_EQ(value, 9u);
}

TEST(Registry, NamesTheSystemAndItsWidth) {
  CStringW name;
  int bits = 0;
  ASSERT_TRUE(GetOSNameAndBits(name, bits));
  EXPECT_EQ(name,
            GetRegistryValue(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName"));
  EXPECT_FALSE(name.IsEmpty());
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  EXPECT_EQ(bits, system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? 64 : 32);
}

TEST(ConsoleUser, TheThreadGetsItsOwnIdentityBack) {
  {
    const CImpersonateConsoleUser user;
    HANDLE token = nullptr;
    EXPECT_EQ(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) != FALSE, user.IsImpersonating());
    if (token) CloseHandle(token);
  }
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));

  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(IsSessionZeroProcess(), session == 0);
}

}  // namespace
