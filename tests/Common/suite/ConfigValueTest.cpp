#include <gmock/gmock.h>

#include "Common/suite/ConfigValue.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(ConfigValue, IsTheDefaultWithoutTheOverrideFile) { EXPECT_EQ(GetConfigValue(L"localconfig", L"d"), L"d"); }

TEST(ConfigValue, IsABuiltInAddressOnTheDeploymentsDeviceHost) {
  InstallSettings(MakeSettings("device.example:8443"));
  EXPECT_EQ(GetConfigValue(L"isok_addr", L"d"), L"https://device.example:8443/api/isok");
  EXPECT_EQ(GetConfigValue(L"config_addr", L""), L"https://device.example:8443/api/v1/client/config/xml");
  SetOverride(L"auth_addr", L"https://127.0.0.1/auth");
  EXPECT_EQ(GetConfigValue(L"auth_addr", L"d"), L"https://127.0.0.1/auth");
  EXPECT_EQ(GetConfigValue(L"Auth_addr", L"d"), L"https://127.0.0.1/auth");  // Only the built-in is exact.
}

TEST(ConfigValue, HasNoBuiltInAddressWithoutADeviceHost) { EXPECT_EQ(GetConfigValue(L"auth_addr", L"d"), L""); }

TEST(ConfigValue, IsTheOverrideWhenItIsSetAndFits) {
  SetOverride(L"set", L"value");
  SetOverride(L"empty", L"");
  SetOverride(L"longest", CStringW(std::wstring(511, L'x')));
  SetOverride(L"long", CStringW(std::wstring(600, L'x')));
  EXPECT_EQ(GetConfigValue(L"set", L"d"), L"value");
  EXPECT_EQ(GetConfigValue(L"SET", L"d"), L"value");  // As GetPrivateProfileString compares.
  EXPECT_EQ(GetConfigValue(L"empty", L"d"), L"d");
  EXPECT_EQ(GetConfigValue(L"longest", L"d").GetLength(), 511);
  EXPECT_EQ(GetConfigValue(L"long", L"d"), L"d");
  EXPECT_EQ(GetConfigValue(L"absent", L"d"), L"d");
}

}  // namespace
