#include <gmock/gmock.h>

#include "Common/suite/ShimModule.h"
#include "Common/text/Convert.h"
#include "PluginApi/ShimExports.h"
#include "tests/support/Certificates.h"
#include "tests/support/ShimModule.h"

namespace {

constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{3E7F0C21-9B4D-4A6E-8C15-F02D9B7A6C43}_is1";

Json::Value Answers() {
  Json::Value answers;
  answers["storagePath"] = "C:\\Data\\";
  answers["isTdw"] = 0;
  answers["parameters"]["MemoryFactorMT"] = "2";
  answers["appName"] = "TideWatch";
  answers["localToken"] = "local-token";
  return answers;
}

CStringW ShimModulePath() { return GetModulePath(GetShimModule().module); }

TEST(ShimModule, LoadsAWrapperBesideTheHostAndServesItsExports) {
  const CStringW path = InstallShimModule(Answers());
  const TShimModule& shim = GetShimModule();
  ASSERT_NE(shim.module, nullptr);
  EXPECT_EQ(&shim, &GetShimModule());
  EXPECT_EQ(ShimModulePath(), path);
  EXPECT_NE(shim.plugin, nullptr);
  EXPECT_EQ(shim.plugin->Action(1, 2, 3), 0);

  EXPECT_STREQ(SHIM_EXPORT(SM_GetStoragePath)(), L"C:\\Data\\");
  EXPECT_EQ(SHIM_EXPORT(SM_Auth_IsTDW)(), 0);
  EXPECT_STREQ(SHIM_EXPORT(SM_Plugin_Get_Paramter)("MemoryFactorMT"), "2");
  EXPECT_EQ(SHIM_EXPORT(SM_Plugin_Get_Paramter)("Unknown"), nullptr);
  EXPECT_STREQ(SHIM_EXPORT(SM_GetAppName)(), "TideWatch");
  EXPECT_EQ(GetShimLocalToken(), "local-token");
}

TEST(ShimModule, LetsOnlyAVerifiedSignatureOfTheMakerOrAPartnerThrough) {
  struct {
    const wchar_t* signer;
    bool tampered;
    bool allowed;
  } const cases[] = {
      {L"maker", false, true},     {L"partner", false, true},  // "MICROSOFT" in any case
      {L"stranger", false, false}, {L"", false, false},        // unsigned
      {L"maker", true, false},     {L"partner", true, false},
  };
  for (const auto& check : cases) {
    const CStringW folder = FormatText(L"%s%s%d\\", GetExeFolder(), check.signer, check.tampered);
    const CStringW path = InstallShimModule(Answers(), check.signer, folder);
    if (check.tampered) TamperWith(path);
    EXPECT_EQ(CheckModuleSigner(path), check.allowed) << WideToUtf8(path);
  }
}

TEST(ShimModule, RefusesAnUnsignedWrapperAndHasNoExportsThen) {
  InstallShimModule(Answers(), L"");
  EXPECT_EQ(GetShimModule().module, nullptr);
  EXPECT_EQ(GetShimModule().plugin, nullptr);
  EXPECT_EQ(GetModuleHandleW(L"ShimModule.dll"), nullptr);
  EXPECT_EQ(SHIM_EXPORT(SM_GetStoragePath), nullptr);
  EXPECT_EQ(GetShimLocalToken(), "");
}

TEST(ShimModule, LoadsAnUnsignedWrapperWhenTheOverrideFileSaysThree) {
  SetOverride(L"CheckDigitalCertify", L"3");
  InstallShimModule(Answers(), L"");
  EXPECT_NE(GetShimModule().module, nullptr);
}

TEST(ShimModule, TakesThreeOnlyAsItIsWritten) {
  SetOverride(L"CheckDigitalCertify", L"03");
  InstallShimModule(Answers(), L"");
  EXPECT_EQ(GetShimModule().module, nullptr);
}

TEST(ShimModule, UsesTheWrapperThatTheHostLoadedEvenUnsigned) {
  const CStringW path = InstallShimModule(Answers(), L"", GetExeFolder() + L"host\\");
  const CModuleHandle loaded(LoadLibraryW(path));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(GetShimModule().module, loaded.Get());
}

TEST(ShimModule, FindsTheWrapperInTheInstallFolderLast) {
  CStringW path;
  EXPECT_FALSE(FindShimModulePath(path));
  EXPECT_EQ(GetShimModule().module, nullptr);  // And never looks again.

  const CStringW suite = GetExeFolder() + L"Suite\\";
  PutRegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation", suite);
  const CStringW installed = InstallShimModule(Answers(), L"maker", suite);
  EXPECT_EQ(GetSuiteInstallLocation(), suite);
  ASSERT_TRUE(FindShimModulePath(path));
  EXPECT_EQ(path, installed);

  InstallShimModule(Answers());
  ASSERT_TRUE(FindShimModulePath(path));
  EXPECT_EQ(path, GetExeFolder() + L"ShimModule.dll");
}

TEST(ShimModule, ServesTheExportsOfAWrapperWithoutItsPluginProtocol) {
  InstallShimModule(Answers(), L"maker", GetExeFolder(), L"ShimModuleLacking.dll");
  ASSERT_NE(GetShimModule().module, nullptr);
  EXPECT_EQ(GetShimModule().plugin, nullptr);
  EXPECT_EQ(SHIM_EXPORT(SM_GetStoragePath), nullptr);
  EXPECT_EQ(GetShimLocalToken(), "local-token");
}

}  // namespace
