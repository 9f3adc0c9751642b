#include "Common/suite/DigitalCertify.h"

#include <windows.h>

#include <shlwapi.h>

#include <cstdlib>
#include <optional>

#include "Common/suite/ConfigManager.h"
#include "Common/suite/ConfigValue.h"
#include "Common/suite/TrustedSigners.h"
#include "Common/system/DeploymentSettings.h"
#include "Common/system/DigitalCertifyTrust.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "Common/text/StringUtils.h"

namespace {

constexpr char kPolicyParameter[] = "CheckDigitalCertify";
constexpr char kExtraListParameter[] = "ThrumbPrintsList";
constexpr int kPolicyDefault = 1;
constexpr int kPolicyAcceptAll = 3;

// Fixed by the first check of the process, under the trust store's lock. Any number may be the policy,
// 0 too (a parameter that is no number), so "not yet read" is a state of its own.
std::optional<int> g_policy;

}  // namespace

CDigitalCertify& CDigitalCertify::Instance() {
  static CDigitalCertify store;
  return store;
}

CDigitalCertify::CDigitalCertify() {
  for (const std::string& thumbprint : GetTrustedThumbprints().value_or(std::vector<std::string>())) {
    m_thumbprints.emplace_back(Utf8ToWide(thumbprint).View());
  }
}

bool CDigitalCertify::VerifyFile(const wchar_t* path) {
  if (!path || !PathFileExistsW(path)) {
    LOG_INFO(L"file not exit. check signature error:%s", path ? path : L"");
    return false;
  }

  const CScopedLock lock(m_lock);
  std::optional<bool> verified;
  CStringW signer;
  if (GetEmbeddedSignerName(path, signer) && HasTrustedSignerWord(signer)) {
    verified = sigverify_check(path);
    if (*verified) return true;
  }
  return CheckDigitalCertify(path, verified);
}

bool CDigitalCertify::CheckDigitalCertify(const wchar_t* path, std::optional<bool> verified) {
  if (!g_policy) {
    const char* const policy = GetPluginParameter(kPolicyParameter);
    g_policy = *policy ? std::atoi(policy) : kPolicyDefault;
  }
  if (*g_policy == kPolicyAcceptAll) return true;
  MergeExtraList();

  if (!(verified ? *verified : sigverify_check(path))) {
    LOG_ERROR(L"sigverify_check failed:%s", path);
    LOG_INFO(L"check signature error:%s", path);
    return false;
  }
  if (IsThumbprintTrusted(sigverify_getThrumbPrint(path).c_str())) return true;

  // A file signed only through a catalog has no embedded signer, and so no thumbprint.
  LOG_ERROR(L"sigverify_getThrumbPrint failed:%s", path);
  LOG_INFO(L"check signature error:%s", path);
  return false;
}

void CDigitalCertify::MergeExtraList() {
  if (m_extraListMerged) return;
  m_extraListMerged = true;
  const CStringW list = ReadThrumbPrintsList();
  std::vector<CStringW> pieces;
  if (list.IsEmpty() || !SplitString(list, L";", pieces)) return;
  for (const CStringW& piece : pieces) m_thumbprints.emplace_back(piece.View());
}

bool CDigitalCertify::IsThumbprintTrusted(const wchar_t* thumbprint) const {
  if (!thumbprint) return false;
  for (const std::wstring& trusted : m_thumbprints) {
    if (CStringW(trusted.c_str()).EqualsNoCase(thumbprint)) return true;
  }
  return false;
}

bool VerifyFileSignature(const CStringW& path) { return CDigitalCertify::Instance().VerifyFile(path); }

CStringW ReadThrumbPrintsList() {
  return GetConfigValue(L"ThrumbPrintsList", Utf8ToWide(GetPluginParameter(kExtraListParameter)));
}
