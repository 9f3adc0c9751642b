#include <gmock/gmock.h>

#include "Common/system/DigitalCertifyTrust.h"
#include "Platform/Handle.h"
#include "tests/support/Certificates.h"
#include "tests/support/LogReader.h"
#include "tests/support/Process.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

CStringW CopyOfADll(const CStringW& name) {
  PutFile(name, GetFile(BuildPath(L"tests/standins/ShimModule.dll")));
  return name;
}

TEST(DigitalCertifyTrust, NamesAndTrustsTheSignerOfAFile) {
  for (const wchar_t* signer : {L"maker", L"stranger"}) {
    const CStringW path = CopyOfADll(CStringW(signer) + L".dll");
    SignFile(path, signer);

    CStringW name;
    EXPECT_TRUE(GetEmbeddedSignerName(path, name));
    EXPECT_EQ(name, signer == CStringW(L"maker") ? L"Ostrel Test Signing" : L"Someone Else");
    const CLocalPtr<wchar_t> thumbprint(GetSignerThumbprint(path));
    ASSERT_TRUE(thumbprint);
    EXPECT_EQ(thumbprint.Get(), CertificateThumbprint(signer));
    EXPECT_EQ(sigverify_getThrumbPrint(path), CertificateThumbprint(signer));
    EXPECT_TRUE(sigverify_check(path));
  }
  EXPECT_THAT(ReadLog(), IsEmpty());
}

// A path cut to fit a buffer would name another file, or none.
TEST(DigitalCertifyTrust, ReadsTheThumbprintOfAFileWhosePathIsLong) {
  const CStringW path = GetExeFolder() + CStringW(std::wstring(200, L'f').c_str()) + L"\\" +
                        CStringW(std::wstring(100, L'd').c_str()) + L".dll";
  ASSERT_GT(path.GetLength(), MAX_PATH);
  CopyOfADll(path);
  SignFile(path, L"stranger");
  EXPECT_EQ(sigverify_getThrumbPrint(path), CertificateThumbprint(L"stranger"));
  EXPECT_TRUE(sigverify_check(path));
}

TEST(DigitalCertifyTrust, RefusesAFileChangedAfterSigningAfterTwelveRetries) {
  const CStringW path = CopyOfADll(L"changed.dll");
  SignFile(path);
  TamperWith(path);

  CStringW name;
  EXPECT_TRUE(GetEmbeddedSignerName(path, name));
  EXPECT_EQ(sigverify_getThrumbPrint(path), CertificateThumbprint(L"maker"));
  EXPECT_FALSE(sigverify_check(path));
  EXPECT_THAT(ReadLog(), ElementsAre(StartsWith("[INF] error times:12 result:-")));
}

TEST(DigitalCertifyTrust, FindsNoSignerInAnUnsignedOrMissingFile) {
  const CStringW unsignedPath = CopyOfADll(L"unsigned.dll");
  for (const CStringW& path : {unsignedPath, CStringW(L"missing.dll")}) {
    CStringW name = L"kept";
    EXPECT_FALSE(GetEmbeddedSignerName(path, name));
    EXPECT_EQ(name, L"kept");
    EXPECT_EQ(GetSignerThumbprint(path), nullptr);
    EXPECT_EQ(sigverify_getThrumbPrint(path), L"");
    EXPECT_FALSE(sigverify_check(path));
  }
  EXPECT_EQ(GetSignerThumbprint(nullptr), nullptr);
  EXPECT_FALSE(sigverify_check(nullptr));
  // Only the file that exists was offered to WinVerifyTrust.
  EXPECT_THAT(ReadLog(), ElementsAre(StartsWith("[INF] error times:12 ")));
}

}  // namespace
