#include "Common/system/DigitalCertifyTrust.h"

#include <windows.h>

#include <shlwapi.h>
#include <wincrypt.h>
// These need the types of wincrypt.h.
#include <mscat.h>
#include <softpub.h>
#include <wintrust.h>

#include <vector>

#include "Common/system/Logger.h"
#include "Platform/Handle.h"
#include "Platform/ScopeExit.h"

namespace {

constexpr DWORD kSignatureEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
constexpr DWORD kHashBufferSize = 100;
// A file that fails is asked about again, in case the failure was passing.
constexpr int kVerifyRetries = 12;

void CloseStore(HCERTSTORE store) { CertCloseStore(store, 0); }
void ReleaseCatalogAdmin(HCATADMIN admin) { CryptCATAdminReleaseContext(admin, 0); }

using CCertStore = CUniqueHandle<TNullHandleTraits<HCERTSTORE, CloseStore>>;
using CCryptMessage = CUniqueHandle<TNullHandleTraits<HCRYPTMSG, CryptMsgClose>>;
using CCertificate = CUniqueHandle<TNullHandleTraits<PCCERT_CONTEXT, CertFreeCertificateContext>>;
using CCatalogAdmin = CUniqueHandle<TNullHandleTraits<HCATADMIN, ReleaseCatalogAdmin>>;

// The certificate of the first signer of the file's embedded signature. It keeps its store alive.
CCertificate FindEmbeddedSigner(const wchar_t* path) {
  if (!path) return {};
  CCertStore store;
  CCryptMessage message;
  if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                        CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, store.Put(), message.Put(),
                        nullptr)) {
    return {};
  }

  DWORD size = 0;
  if (!CryptMsgGetParam(message.Get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size)) return {};
  std::vector<BYTE> block(size);
  if (!CryptMsgGetParam(message.Get(), CMSG_SIGNER_INFO_PARAM, 0, block.data(), &size)) return {};

  const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(block.data());
  CERT_INFO identity{};
  identity.Issuer = signer->Issuer;
  identity.SerialNumber = signer->SerialNumber;
  return CCertificate(
      CertFindCertificateInStore(store.Get(), kSignatureEncoding, 0, CERT_FIND_SUBJECT_CERT, &identity, nullptr));
}

CStringW ToHex(const BYTE* bytes, DWORD count) {
  CStringW hex;
  for (DWORD index = 0; index < count; ++index) hex += FormatText(L"%02X", bytes[index]);
  return hex;
}

LONG VerifyTrust(WINTRUST_DATA& trust) {
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  return WinVerifyTrust(nullptr, &action, &trust);
}

}  // namespace

bool GetEmbeddedSignerName(const wchar_t* path, CStringW& name) {
  const CCertificate certificate = FindEmbeddedSigner(path);
  if (!certificate) return false;
  const DWORD length = CertGetNameStringW(certificate.Get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
  if (length <= 1) return false;
  CertGetNameStringW(certificate.Get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.GetBuffer(length), length);
  name.ReleaseBuffer();
  return !name.IsEmpty();
}

wchar_t* GetSignerThumbprint(const wchar_t* path) {
  // The whole path: one cut to a buffer's size would name another file, or none.
  const CCertificate certificate = FindEmbeddedSigner(path);
  if (!certificate) return nullptr;

  BYTE hash[kHashBufferSize] = {};
  DWORD size = sizeof(hash);
  if (!CertGetCertificateContextProperty(certificate.Get(), CERT_SHA1_HASH_PROP_ID, hash, &size)) return nullptr;

  const CStringW hex = ToHex(hash, size);
  auto* thumbprint = static_cast<wchar_t*>(LocalAlloc(LPTR, (hex.GetLength() + 1) * sizeof(wchar_t)));
  if (!thumbprint) return nullptr;
  lstrcpyW(thumbprint, hex);
  CharLowerW(thumbprint);
  return thumbprint;
}

std::wstring sigverify_getThrumbPrint(const wchar_t* path) {
  const CLocalPtr<wchar_t> thumbprint(GetSignerThumbprint(path));
  return thumbprint ? thumbprint.Get() : L"";
}

bool sigverify_check(const wchar_t* path) {
  if (!path || !PathFileExistsW(path)) return false;
  CCatalogAdmin admin;
  if (!CryptCATAdminAcquireContext(admin.Put(), nullptr, 0)) return false;

  BYTE hash[kHashBufferSize] = {};
  DWORD hashSize = sizeof(hash);
  {
    const CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    if (!CryptCATAdminCalcHashFromFileHandle(file.Get(), &hashSize, hash, 0)) hashSize = 0;
  }
  const CStringW memberTag = ToHex(hash, hashSize);

  HCATINFO catalog = hashSize ? CryptCATAdminEnumCatalogFromHash(admin.Get(), hash, hashSize, 0, nullptr) : nullptr;
  const CScopeExit releaseCatalog([&] {
    if (catalog) CryptCATAdminReleaseCatalogContext(admin.Get(), catalog, 0);
  });

  WINTRUST_DATA trust{};
  trust.cbStruct = sizeof(trust);
  trust.dwUIChoice = WTD_UI_NONE;
  WINTRUST_CATALOG_INFO catalogMember{};
  WINTRUST_FILE_INFO embedded{};
  CATALOG_INFO catalogFile{};
  catalogFile.cbStruct = sizeof(catalogFile);
  if (catalog && CryptCATCatalogInfoFromContext(catalog, &catalogFile, 0)) {
    catalogMember.cbStruct = sizeof(catalogMember);
    catalogMember.pcwszCatalogFilePath = catalogFile.wszCatalogFile;
    catalogMember.pcwszMemberFilePath = path;
    catalogMember.pcwszMemberTag = memberTag;
    trust.dwUnionChoice = WTD_CHOICE_CATALOG;
    trust.pCatalog = &catalogMember;
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  } else {
    embedded.cbStruct = sizeof(embedded);
    embedded.pcwszFilePath = path;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &embedded;
    trust.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.dwProvFlags = WTD_SAFER_FLAG;
  }

  LONG result = VerifyTrust(trust);
  int retries = 0;
  while (result != ERROR_SUCCESS && retries < kVerifyRetries) {
    ++retries;
    result = VerifyTrust(trust);
  }
  if (retries > 0) LOG_INFO(L"error times:%d result:%d", retries, static_cast<int>(result));
  if (result != ERROR_SUCCESS) return false;

  trust.dwStateAction = WTD_STATEACTION_CLOSE;
  VerifyTrust(trust);
  return true;
}
