#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "Common/identity/CtsToken.h"
#include "Common/identity/DeviceRecord.h"
#include "Common/identity/IdentityValues.h"
#include "Common/suite/HostServices.h"
#include "Common/suite/SuiteKeys.h"
#include "Common/system/ModulePath.h"
#include "Common/text/Convert.h"
#include "tests/Common/identity/IdentityMachine.h"
#include "tests/support/Deployment.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/Sandbox.h"

namespace {

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  std::string hex;
  char digits[3];
  for (const unsigned char byte : digest) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

std::string Decrypted(const CStringW& cipher) { return DecryptField(WideToUtf8(cipher)); }

const TIdentityMachine kWithoutSerial{.vendor = "Acme", .name = "XYZ 15", .mac = "001a2b3c4d5e"};

class IdentityValues : public testing::Test {
 protected:
  explicit IdentityValues(const std::string& machine = TIdentityMachine(kWithoutSerial).Json()) : m_machine(machine) {
    InstallSettings();
  }

 private:
  CAttachedMachine m_machine;
};

class LaptopIdentity : public IdentityValues {
 protected:
  LaptopIdentity() : IdentityValues(GetFile(SourcePath(L"tests\\machines\\laptop.json"))) {}
};

// Threads that ask first, all at once, see one set of values.
TEST_F(LaptopIdentity, TellsTheMakersLaptopToEveryThreadAlike) {
  constexpr int kThreads = 8;
  std::vector<std::vector<CStringW>> seen(kThreads);
  std::vector<std::string> hashed(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([&, index] {
      seen[index] = {GetDeviceId(), GetSerialNumber(), GetEncryptedSN(), GetMachineType(), GetLudpMac()};
      hashed[index] = GetHashedSN();
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int index = 0; index < kThreads; ++index) {
    EXPECT_EQ(seen[index][0], L"PF3KX7Q2") << index;
    EXPECT_EQ(seen[index][1], L"PF3KX7Q2") << index;
    EXPECT_EQ(Decrypted(seen[index][2]), "PF3KX7Q2") << index;
    EXPECT_EQ(seen[index][3], L"SOLA 14 Gen 3") << index;
    EXPECT_EQ(seen[index][4], L"a4c3f0123456") << index;
    EXPECT_EQ(hashed[index], Sha256Hex(std::string(kTestSalt) + "PF3KX7Q2")) << index;
  }
  EXPECT_EQ(Decrypted(MakeCtsToken()).substr(0, 29), "PF3KX7Q2||A4-C3-F0-12-34-56||");
}

TEST_F(IdentityValues, AMachineWithoutASerialIsKnownByItsFirstAdapter) {
  EXPECT_EQ(GetSerialNumber(), L"");
  EXPECT_EQ(GetDeviceId(), L"001A2B3C4D5E");
  EXPECT_EQ(BuildCtsTokenText().Left(22), L"-||00-1A-2B-3C-4D-5E||");
  // One byte travels as two characters.
  EXPECT_EQ(GetEncryptedSN().GetLength(), 2);
  EXPECT_EQ(Decrypted(GetEncryptedSN()), "-");
  EXPECT_EQ(GetHashedSN(), Sha256Hex(kTestSalt)) << "the serial is empty, so the salt alone is hashed";
}

class WithoutSerialOrAdapter : public IdentityValues {
 protected:
  WithoutSerialOrAdapter() : IdentityValues(TIdentityMachine{.vendor = "Acme"}.Json()) {}
};

TEST_F(WithoutSerialOrAdapter, HasNoDeviceIdAndDashesInItsToken) {
  EXPECT_EQ(GetDeviceId(), L"");
  EXPECT_EQ(BuildCtsTokenText().Left(6), L"-||-||");
  EXPECT_EQ(Decrypted(MakeCtsToken()).substr(0, 6), "-||-||");
}

// The services expect UTC's calendar read as local time: at UTC+8 the seconds are 28800 less than Unix time.
TEST_F(IdentityValues, TheTokenTimeIsUtcTakenForLocalTime) {
  _putenv("TZ=CST-8");
  _tzset();
  const auto before = static_cast<long long>(std::time(nullptr));
  CStringW time;
  const CStringW token = GetCtsTokenAndTime(time);
  const auto after = static_cast<long long>(std::time(nullptr));

  ASSERT_EQ(time.GetLength(), 13);
  EXPECT_EQ(time.View().find_first_not_of(L"0123456789"), std::wstring_view::npos);
  const long long seconds = _wtoi64(time.Left(10));
  EXPECT_GE(seconds, before - 28800);
  EXPECT_LE(seconds, after - 28800);
  EXPECT_EQ(Decrypted(token), "-||00-1A-2B-3C-4D-5E||" + WideToUtf8(time));

  const CStringW text = BuildCtsTokenText();
  EXPECT_EQ(text.GetLength(), 22 + 13);
  EXPECT_GE(_wtoi64(text.Mid(22, 10)), seconds);
}

class IdentityValuesAtAFixedTime : public IdentityValues {
 protected:
  IdentityValuesAtAFixedTime()
      : IdentityValues(TIdentityMachine{
            .vendor = "Acme", .name = "XYZ 15", .mac = "001a2b3c4d5e", .time = "2024-05-06 07:08:09.007"}
                           .Json()) {}
};

// 07:08:09 UTC is 1714979289 in Unix time, 28800 more than the token tells at UTC+8; and the milliseconds
// keep three digits below 100.
TEST_F(IdentityValuesAtAFixedTime, TellTheTokenTimeWithThreeDigitsOfMilliseconds) {
  _putenv("TZ=CST-8");
  _tzset();
  CStringW time;
  const CStringW token = GetCtsTokenAndTime(time);
  EXPECT_EQ(WideToUtf8(time), "1714950489007");
  EXPECT_EQ(Decrypted(token), "-||00-1A-2B-3C-4D-5E||1714950489007");
  EXPECT_EQ(WideToUtf8(BuildCtsTokenText()), "-||00-1A-2B-3C-4D-5E||1714950489007");
}

// The record as the services' format gives it, with the values that the machine, the suite's files and
// Windows hold, escaped for JSON; and the 1024 bytes that the encrypted text must fit.
TEST_F(IdentityValues, TheDeviceRecordKeepsItsOrderAndEscapesItsValues) {
  PutFile(GetExeFolder() + L"data32.cfg", "channel:web-7\r\nversionCode:20230412\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSuiteUninstallKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"3.1.0.7"), sizeof(L"3.1.0.7"));
  RegCloseKey(key);
  wchar_t os[256] = {};
  DWORD size = sizeof os;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName",
                         RRF_RT_REG_SZ, nullptr, os, &size),
            ERROR_SUCCESS);

  const auto expected = [&](const std::string& userName) {
    char text[2048];
    std::snprintf(text, sizeof text,
                  R"({"sn":"%s","mt":"%s","mac":"%s","oid":"%s","user_name":"%s","os":"%s","bit":"%s","channel":"%s",)"
                  R"("client_version":"%s","version_code":"%s","ludpmac":"%s"})",
                  "", "XYZ 15", "00-1A-2B-3C-4D-5E", "10042", userName.c_str(), WideToUtf8(os).c_str(), "x86", "web-7",
                  "3.1.0.7", "20230412", "001a2b3c4d5e");
    return std::string(text);
  };
  // A quote, a backslash and a tab are escaped; the é keeps its bytes, as UTF-8.
  EXPECT_EQ(Decrypted(BuildEncryptedBaseData("10042", "O\"Neil\\\tCaf\xE9")), expected(R"(O\"Neil\\\u0009Café)"));

  const size_t room = 765 - expected("").size();
  EXPECT_EQ(Decrypted(BuildEncryptedBaseData("10042", std::string(room, 'u').c_str())),
            expected(std::string(room, 'u')));
  EXPECT_EQ(BuildEncryptedBaseData("10042", std::string(room + 1, 'u').c_str()), L"");
}

// What needs the salt, the key or the domain does without: never an unsalted hash or a plain text.
TEST(IdentityValuesWithoutSettings, GiveNothingThatNeedsThem) {
  const CAttachedMachine machine(TIdentityMachine{.vendor = "Acme", .identifyingNumber = "SN123456"}.Json());
  EXPECT_EQ(GetSerialNumber(), L"SN123456");
  EXPECT_EQ(GetDeviceId(), L"SN123456");
  EXPECT_EQ(GetHashedSN(), "");
  EXPECT_EQ(GetEncryptedSN(), L"");
  EXPECT_EQ(MakeCtsToken(), L"");
  EXPECT_EQ(BuildEncryptedBaseData("1", "user"), L"");
  EXPECT_EQ(GetDeviceDomain(), L"");
}

TEST_F(IdentityValues, TheDeviceDomainIsTheParameterElseTheDeployments) {
  const struct {
    bool host;
    const char* parameter;
    const wchar_t* domain;
  } cases[] = {
      {true, "Corp.Example", L"corp.example"},
      {true, "", L"devices.example"},
      {false, nullptr, L"devices.example"},  // Nor does the configuration name one.
  };
  for (const auto& test : cases) {
    CFakeHostServices host;
    if (test.parameter) host.parameters["DeviceDomain"] = test.parameter;
    if (test.host) g_pHostServices = &host;
    EXPECT_EQ(GetDeviceDomain(), test.domain) << test.domain;
    g_pHostServices = nullptr;
  }
}

TEST_F(IdentityValues, TheMemoryFactorListNamesMachineTypesByAPart) {
  const struct {
    const char* parameter;
    const wchar_t* defaultList;
    bool listed;
  } cases[] = {
      {"", L"abc;xyz", true}, {"", L"abc;q 1", false}, {"", L"", false},
      {"*.*", L"", true},     {"Q;15", L"", true},     {"abc", L"xyz", false},
  };
  for (const auto& test : cases) {
    CFakeHostServices host;
    host.parameters["MemoryFactorMT"] = test.parameter;
    g_pHostServices = &host;
    EXPECT_EQ(IsMemoryFactorMT(test.defaultList), test.listed) << test.parameter << " " << test.defaultList;
    g_pHostServices = nullptr;
  }
}

}  // namespace
