#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Common/system/CriticalSection.h"
#include "Platform/CStringW.h"

// Whether a DLL that is not this library's own code may be loaded. A signature that Windows trusts and
// that names the maker or a partner passes at once; otherwise the policy decides: it accepts every file,
// or a trusted signature by a certificate whose thumbprint is listed. The list is the deployment's, and
// the parameter "ThrumbPrintsList" may add to it. Checks wait for each other.
class CDigitalCertify {
 public:
  static CDigitalCertify& Instance();

  bool VerifyFile(const wchar_t* path);
  // The policy's verdict. The caller holds the lock.
  bool CheckDigitalCertify(const wchar_t* path) { return CheckDigitalCertify(path, std::nullopt); }
  // Ignores letter case.
  bool IsThumbprintTrusted(const wchar_t* thumbprint) const;

 private:
  CDigitalCertify();

  // Takes the verdict of WinVerifyTrust when the caller has it already.
  bool CheckDigitalCertify(const wchar_t* path, std::optional<bool> verified);
  void MergeExtraList();

  bool m_extraListMerged = false;
  std::vector<std::wstring> m_thumbprints;
  CCriticalSection m_lock;
};

bool VerifyFileSignature(const CStringW& path);

// Thumbprints separated by ";": the override file's, else the parameter's.
CStringW ReadThrumbPrintsList();
