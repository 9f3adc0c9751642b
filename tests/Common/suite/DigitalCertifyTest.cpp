#include <gmock/gmock.h>

#include "Common/suite/DigitalCertify.h"
#include "Common/suite/HostServices.h"
#include "Common/text/Convert.h"
#include "tests/support/Certificates.h"
#include "tests/support/Deployment.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::StartsWith;

// A DLL signed by one of the signers of Certificates.h, or unsigned when the signer is empty.
CStringW SignedDll(const CStringW& signer, bool tampered = false) {
  CStringW path = FormatText(L"%s%s%d.dll", GetExeFolder(), signer.IsEmpty() ? L"unsigned" : signer, tampered);
  PutFile(path, GetFile(BuildPath(L"tests/standins/ShimModule.dll")));
  if (!signer.IsEmpty()) SignFile(path, signer);
  if (tampered) TamperWith(path);
  return path;
}

std::string Upper(const std::wstring& text) { return WideToUtf8(CStringW(text.c_str()).MakeUpper()); }

// The policy parameter comes from the configuration when there is neither host nor wrapper DLL. The
// deployment trusts no thumbprint.
void SetPolicy(const char* policy) {
  Json::Value settings = MakeSettings();
  settings["thumbprints"] = Json::Value(Json::arrayValue);
  InstallSettings(settings);
  PutFile(L"c:\\config.xml", std::string(R"(<c version="1"><Globle><Config>{"CheckDigitalCertify": ")") + policy +
                                 R"("}</Config></Globle></c>)");
}

std::string Line(const char* head, const CStringW& path) { return head + WideToUtf8(path); }

TEST(DigitalCertify, TrustsAPartnerByNameAndAnotherSignerByTheDeploymentsThumbprint) {
  Json::Value settings = MakeSettings();
  settings["thumbprints"].append(Upper(CertificateThumbprint(L"stranger")));
  InstallSettings(settings);

  struct {
    CStringW path;
    bool trusted;
  } const cases[] = {
      {SignedDll(L"maker"), true},
      {SignedDll(L"partner"), true},
      {SignedDll(L"stranger"), true},
      {SignedDll(L""), false},
      {SignedDll(L"maker", true), false},
      {SignedDll(L"stranger", true), false},
      {GetExeFolder() + L"absent.dll", false},
  };
  for (const auto& check : cases) EXPECT_EQ(VerifyFileSignature(check.path), check.trusted) << WideToUtf8(check.path);
}

TEST(DigitalCertify, RefusesAnUnlistedSignerAndSaysWhichStepFailed) {
  const CStringW path = SignedDll(L"stranger");
  EXPECT_FALSE(VerifyFileSignature(path));
  EXPECT_THAT(ReadLog(), IsSupersetOf({"[ERR] " + Line("sigverify_getThrumbPrint failed:", path),
                                       "[INF] " + Line("check signature error:", path)}));
}

TEST(DigitalCertify, VerifiesAChangedPartnerFileOnceAndRefusesIt) {
  SetPolicy("2");
  const CStringW path = SignedDll(L"partner", true);
  EXPECT_FALSE(VerifyFileSignature(path));
  EXPECT_THAT(ReadLog(),
              ElementsAre(StartsWith("[INF] error times:12 result:-"), "[ERR] " + Line("sigverify_check failed:", path),
                          "[INF] " + Line("check signature error:", path)));
}

TEST(DigitalCertify, AcceptsEveryFileThatExistsUnderPolicyThree) {
  SetPolicy("3");
  EXPECT_TRUE(VerifyFileSignature(SignedDll(L"")));
  EXPECT_TRUE(VerifyFileSignature(SignedDll(L"stranger", true)));
  const CStringW absent = GetExeFolder() + L"absent.dll";
  EXPECT_FALSE(VerifyFileSignature(absent));
  EXPECT_THAT(ReadLog(), ElementsAre("[INF] " + Line("file not exit. check signature error:", absent)));
}

// A policy that is no number is 0, which checks like the default, and it holds for the process as any other.
TEST(DigitalCertify, KeepsThePolicyOfTheFirstCheck) {
  CFakeHostServices host;
  host.parameters["CheckDigitalCertify"] = "none";
  g_pHostServices = &host;
  const CStringW unsignedDll = SignedDll(L"");
  EXPECT_FALSE(VerifyFileSignature(unsignedDll));
  host.parameters["CheckDigitalCertify"] = "3";
  EXPECT_FALSE(VerifyFileSignature(unsignedDll));
  g_pHostServices = nullptr;
}

TEST(DigitalCertify, AddsTheThumbprintsOfTheOverrideFileOnce) {
  SetOverride(L"ThrumbPrintsList", Utf8ToWide("a;;" + Upper(CertificateThumbprint(L"stranger")) + ";"));
  EXPECT_TRUE(VerifyFileSignature(SignedDll(L"stranger")));
  CDigitalCertify& store = CDigitalCertify::Instance();
  EXPECT_TRUE(store.IsThumbprintTrusted(L"A"));
  EXPECT_FALSE(store.IsThumbprintTrusted(L""));
  EXPECT_FALSE(store.IsThumbprintTrusted(nullptr));

  SetOverride(L"ThrumbPrintsList", L"b");
  EXPECT_FALSE(VerifyFileSignature(SignedDll(L"stranger", true)));
  EXPECT_FALSE(store.IsThumbprintTrusted(L"b"));
}

}  // namespace
