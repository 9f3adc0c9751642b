#include <gtest/gtest.h>

#include "Common/identity/SmbiosSystemInfo.h"
#include "tests/Common/identity/SmbiosFixture.h"
#include "tests/Common/identity/WmiTool.h"

namespace {

const std::initializer_list<std::string_view> kTexts = {"Maker", "Model \xE9", "Rev", "SN-1", "SKU-9", "Family"};

TEST(SmbiosSystemInfo, ReadsTheFieldsThatTheFormattedAreaHolds) {
  struct TCase {
    size_t length;
    const wchar_t* version;
    const wchar_t* uuid;
    const wchar_t* sku;
    const wchar_t* family;
  } const cases[] = {
      {27, L"Rev", L"00112233445566778899AABBCCDDEEFF", L"SKU-9", L"Family"},
      {26, L"Rev", L"00112233445566778899AABBCCDDEEFF", L"SKU-9", L""},  // Offset 26 begins the string set.
      {25, L"Rev", L"00112233445566778899AABBCCDDEEFF", L"", L""},
      {24, L"Rev", L"00112233445566778899AABBCCDDEEFF", L"", L""},
      {23, L"Rev", L"", L"", L""},
      {9, L"Rev", L"", L"", L""},
      {6, L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    const auto info = DecodeSmbiosSystemInfo(SmbiosTableBytes({
        SmbiosStructure(0, {1, 2, 0, 0xF0}, {"BIOS"}),
        SystemInformation(c.length, kTexts),
    }));
    EXPECT_EQ(info.manufacturer, L"Maker") << c.length;
    EXPECT_EQ(info.productName, L"Model é") << c.length;
    EXPECT_EQ(info.version, c.version) << c.length;
    EXPECT_EQ(info.serialNumber, c.length > 7 ? L"SN-1" : L"") << c.length;
    EXPECT_EQ(info.uuid, c.uuid) << c.length;
    EXPECT_EQ(info.skuNumber, c.sku) << c.length;
    EXPECT_EQ(info.family, c.family) << c.length;
  }
}

TEST(SmbiosSystemInfo, MissingTextsAndStructuresGiveEmptyTexts) {
  // Strings 5 and 6 are referred to, but the set holds four.
  const auto fourTexts = DecodeSmbiosSystemInfo(SmbiosTableBytes({SystemInformation(27, {"a", "b", "c", "d"})}));
  EXPECT_EQ(fourTexts.serialNumber, L"d");
  EXPECT_EQ(fourTexts.skuNumber, L"");
  EXPECT_EQ(fourTexts.family, L"");

  const auto noSystem = DecodeSmbiosSystemInfo(SmbiosTableBytes({SmbiosStructure(0, {1}, {"BIOS"})}));
  EXPECT_EQ(noSystem.manufacturer, L"");
  EXPECT_EQ(noSystem.uuid, L"");
  EXPECT_EQ(DecodeSmbiosSystemInfo({}).manufacturer, L"");
}

TEST(SmbiosSystemInfo, ThisMachineGivesTheUuidThatWmiReports) {
  const auto& info = GetSmbiosSystemInfo();
  EXPECT_EQ(&GetSmbiosSystemInfo(), &info);
  // Wine's WMI writes the bytes in the order stored, with dashes.
  CStringW wmiUuid = WmiToolValue(L"Win32_ComputerSystemProduct", L"UUID");
  wmiUuid.Remove(L'-');
  ASSERT_EQ(wmiUuid.GetLength(), 32);
  EXPECT_EQ(info.uuid, wmiUuid);
}

}  // namespace
