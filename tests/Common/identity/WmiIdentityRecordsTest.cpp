#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Common/identity/WmiIdentityRecords.h"
#include "Common/text/Convert.h"
#include "tests/Common/identity/IdentityMachine.h"
#include "tests/Common/identity/WmiTool.h"

namespace {

CStringW Field(const char* text) { return AnsiToWide(text); }

template <typename Record>
bool IsAllZero(const Record& record) {
  const Record zero{};
  return std::memcmp(&record, &zero, sizeof record) == 0;
}

TEST(WmiIdentityRecords, ReadsTheProductAsWmiHasIt) {
  int result = -1;
  EXPECT_FALSE(IsAllZero(ReadComputerSystemProduct(result)));
  EXPECT_EQ(result, 1);

  const auto product = ReadComputerSystemProduct(result);
  EXPECT_EQ(result, 1);  // Read before.
  for (const auto& [property, field] : {
           std::pair{L"IdentifyingNumber", product.identifyingNumber},
           std::pair{L"Name", product.name},
           std::pair{L"Vendor", product.vendor},
           std::pair{L"Version", product.version},
           std::pair{L"UUID", product.uuid},
       }) {
    const auto expected = WmiToolValue(L"Win32_ComputerSystemProduct", property);
    EXPECT_FALSE(expected.IsEmpty()) << property;
    EXPECT_EQ(Field(field), expected) << property;
  }
  // Wine's class has no SKU number: the field stays as it was.
  EXPECT_EQ(WmiToolValue(L"Win32_ComputerSystemProduct", L"SKUNumber"), L"");
  EXPECT_EQ(Field(product.skuNumber), L"");
}

TEST(WmiIdentityRecords, ReadsTextsAndNumbersOfTheBiosAndBoard) {
  EXPECT_EQ(QueryBiosInfo(), 1);
  int result = 0;
  const auto bios = ReadBiosInfo(result);
  EXPECT_EQ(Field(bios.manufacturer), WmiToolValue(L"Win32_BIOS", L"Manufacturer"));
  EXPECT_EQ(Field(bios.smbiosBiosVersion), WmiToolValue(L"Win32_BIOS", L"SMBIOSBIOSVersion"));
  EXPECT_EQ(Field(bios.releaseDate), WmiToolValue(L"Win32_BIOS", L"ReleaseDate"));
  EXPECT_EQ(FormatText(L"%d", bios.smbiosMajorVersion), WmiToolValue(L"Win32_BIOS", L"SMBIOSMajorVersion"));
  EXPECT_EQ(FormatText(L"%d", bios.smbiosMinorVersion), WmiToolValue(L"Win32_BIOS", L"SMBIOSMinorVersion"));

  const auto board = ReadBaseBoardInfo(result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Field(board.serialNumber), WmiToolValue(L"Win32_BaseBoard", L"SerialNumber"));
  EXPECT_EQ(Field(board.manufacturer), WmiToolValue(L"Win32_BaseBoard", L"Manufacturer"));
  EXPECT_EQ(Field(board.product), WmiToolValue(L"Win32_BaseBoard", L"Product"));
}

// Each instance writes the fields it has values for, an empty text too; one that does not fit is skipped.
TEST(WmiIdentityRecords, TheLastInstanceWinsFieldByField) {
  const std::string longVersion(56, 'V');
  const CAttachedMachine machine(R"({"wmi": {"root\\cimv2": {"Win32_ComputerSystemProduct": [
      {"Vendor": "OSTREL", "Name": "SOLA 1", "IdentifyingNumber": "SN000001", "Version": "SOLA 1 Gen 2"},
      {"Vendor": "Acme", "Name": "", "Version": ")" +
                                 longVersion + R"("}]}}})");
  int result = 0;
  const auto product = ReadComputerSystemProduct(result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Field(product.vendor), L"Acme");
  EXPECT_EQ(Field(product.name), L"");
  EXPECT_EQ(Field(product.identifyingNumber), L"SN000001");
  EXPECT_EQ(Field(product.version), L"SOLA 1 Gen 2");
}

// Threads that ask for the unread record at once all get it whole.
TEST(WmiIdentityRecords, ThreadsAskingAtOnceGetTheSameRecord) {
  constexpr int kThreads = 6;
  std::vector<TComputerSystemProduct> copies(kThreads);
  std::vector<int> results(kThreads, -1);
  {
    std::vector<std::jthread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] { copies[i] = ReadComputerSystemProduct(results[i]); });
    }
  }
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(results[i], 1);
    EXPECT_FALSE(IsAllZero(copies[i]));
    EXPECT_EQ(std::memcmp(&copies[i], &copies[0], sizeof copies[0]), 0);
  }
}

}  // namespace
