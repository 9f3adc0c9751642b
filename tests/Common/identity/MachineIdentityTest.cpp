#include <gtest/gtest.h>

#include "Common/identity/MachineIdentity.h"
#include "Common/text/Convert.h"
#include "tests/Common/identity/WmiTool.h"

namespace {

// Wine's product is another vendor's: its serial is the IdentifyingNumber, and its Name carries no line word.
TEST(MachineIdentity, AnotherVendorsMachineAsWmiHasIt) {
  const auto identifyingNumber = WmiToolValue(L"Win32_ComputerSystemProduct", L"IdentifyingNumber");
  const auto name = WmiToolValue(L"Win32_ComputerSystemProduct", L"Name");
  ASSERT_FALSE(identifyingNumber.IsEmpty());
  ASSERT_EQ(WmiToolValue(L"Win32_ComputerSystemProduct", L"Vendor"), L"The Wine Project");

  wchar_t serial[kMachineTextSize] = L"junk";
  EXPECT_EQ(QueryMachineSerial(serial), 1);
  EXPECT_EQ(CStringW(serial), identifyingNumber);

  wchar_t model[kMachineTextSize] = L"junk";
  EXPECT_EQ(QueryMachineModel(model), 1);
  EXPECT_EQ(CStringW(model), name);

  EXPECT_FALSE(isOstrel());
  EXPECT_FALSE(isKrest());
  char version[kTextBufferSize] = {};
  EXPECT_EQ(getVersion(version), 1);
  EXPECT_EQ(AnsiToWide(version), WmiToolValue(L"Win32_ComputerSystemProduct", L"Version"));
}

TEST(MachineIdentity, AnsiToWideNewGivesATerminatedCopy) {
  const auto wide = AnsiToWideNew("Caf\xE9");
  EXPECT_STREQ(wide.get(), L"Café");
  EXPECT_STREQ(AnsiToWideNew("").get(), L"");
}

}  // namespace
