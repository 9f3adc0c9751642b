#include <gmock/gmock.h>

#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/SuiteKeys.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(ClientVersion, IsTheHostsFileVersionWithoutTheInstallersRecord) { EXPECT_EQ(GetClientVersion(), L"1.2.3.0004"); }

TEST(ClientVersion, IsWhatTheInstallerRecordedAndStaysSo) {
  PutRegistryText(HKEY_LOCAL_MACHINE, kSuiteUninstallKey, L"DisplayVersion", L"5.6.7");
  EXPECT_EQ(GetClientVersion(), L"5.6.7");
  PutRegistryText(HKEY_LOCAL_MACHINE, kSuiteUninstallKey, L"DisplayVersion", L"8.0");
  EXPECT_EQ(GetClientVersion(), L"5.6.7");
}

}  // namespace
