#include "tests/support/Certificates.h"

#include <windows.h>

#include <wincrypt.h>

#include <cctype>
#include <stdexcept>

#include "tests/support/Process.h"
#include "tests/support/Sandbox.h"

CStringW CertificatePath(const CStringW& fileName) { return BuildPath(L"tests/certificates/" + fileName); }

void TrustTestAuthority() {
  const std::string certificate = GetFile(CertificatePath(L"ca.der"));
  const HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  const bool added =
      CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(certificate.data()),
                                       certificate.size(), CERT_STORE_ADD_USE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  if (!added) throw std::runtime_error("Cannot trust the test authority");
}

void SignFile(const CStringW& path, const CStringW& signer) {
  TrustTestAuthority();
  const CStringW signedPath = path + L".signed";
  const TProcessResult result = RunUnixTool({"osslsigncode", "sign", "-h", "sha256",                 //
                                             "-certs", UnixPath(CertificatePath(signer + L".pem")),  //
                                             "-key", UnixPath(CertificatePath(signer + L".key")),    //
                                             "-in", UnixPath(path), "-out", UnixPath(signedPath)});
  if (result.exitCode != 0 || !MoveFileExW(signedPath, path, MOVEFILE_REPLACE_EXISTING)) {
    throw std::runtime_error("Cannot sign: " + result.output + result.errors);
  }
}

void TamperWith(const CStringW& path) {
  constexpr size_t kDosStubMessage = 0x50;
  std::string bytes = GetFile(path);
  bytes.at(kDosStubMessage) ^= 0x20;
  PutFile(path, bytes);
}

std::wstring CertificateThumbprint(const CStringW& name) {
  // "SHA1 Fingerprint=AB:CD:…"
  const TProcessResult result = RunUnixTool(
      {"openssl", "x509", "-noout", "-fingerprint", "-sha1", "-in", UnixPath(CertificatePath(name + L".pem"))});
  std::wstring thumbprint;
  for (const char character : result.output.substr(result.output.find('=') + 1)) {
    if (std::isxdigit(static_cast<unsigned char>(character))) thumbprint += std::tolower(character);
  }
  return thumbprint;
}
