// The operations whose services are not built yet. Each answers as its service does when it cannot be
// reached, and logs nothing.

#include "biz/DriverManager.h"

void CDriverManager::AsyncEvaluationsV2(TEvaluationInfo*, tdwutil::IAsyncCallback*) {}
void CDriverManager::AsyncAuxiliaryV2(TEvaluationInfo*, tdwutil::IAsyncCallback*) {}
void CDriverManager::AsyncFrequencyV2(tdwutil::IAsyncCallback*) {}
void CDriverManager::AsyncSecurityNumV2(tdwutil::IAsyncCallback*) {}
void CDriverManager::AsyncPrivilegeInfo(tdwutil::IAsyncCallback*) {}
bool CDriverManager::SyncEvaluationsV2(TEvaluationInfo*, TfrequencyResult*) { return false; }
bool CDriverManager::SyncAuxiliaryV2(TEvaluationInfo*, TfrequencyResult*) { return false; }
bool CDriverManager::SyncFrequencyV2(TfrequencyResult*) { return false; }
bool CDriverManager::SyncPrivilegeAD() { return false; }
bool CDriverManager::SyncPrivilegeInfo() { return false; }
bool CDriverManager::SyncAliasGet(TAliasInfo*) { return false; }
bool CDriverManager::GetBusinessInfo(std::vector<CRefPtr<TBusinessInfo>>*) { return false; }
void CDriverManager::AsyncReportHardwareInfo() {}
void CDriverManager::AsyncReportPersonasManagerOffline() {}
void CDriverManager::AsyncReportPersonasRealTime(CStringW) {}
bool CDriverManager::DeviceIdLogin2(const char*, CStringW, TLoginResult*, int32_t) { return false; }
bool CDriverManager::LoginWithWindowsAccount(const char*, TLoginResult*, int32_t) { return false; }
bool CDriverManager::DeviceIdCheck(const char*, CStringW, int32_t*) { return false; }
bool CDriverManager::CheckWindowsAccount(const char*, int32_t*) { return false; }
bool CDriverManager::GenDeviceId2(const char*, TLoginResult*) { return false; }
bool CDriverManager::GetOneCodeBySN(const char*, TLoginResult*) { return false; }
bool CDriverManager::WelcomePageLogin(const char*, TLoginResult*) { return false; }
bool CDriverManager::UploadFeedbackLog(const char*) { return false; }
bool CDriverManager::UploadDumpLog(const char*, CStringW, CStringW, CStringW) { return false; }
bool CDriverManager::UploadUpdateLog(const char*) { return false; }
bool CDriverManager::AsyncReportTeuDailyLiving(const char*, const char*) { return false; }
bool CDriverManager::PushMsg(const char*, const char*, const char*, const char*, std::string*) { return false; }
bool CDriverManager::ReportLevel(int32_t, const char*, const char*, const char*, const char*, std::string*) {
  return false;
}
bool CDriverManager::GetMessageList(std::vector<TMessageInfo*>*, const char*, const char*, const char*, const char*,
                                    std::string*) {
  return false;
}
bool CDriverManager::CalcScore(TScoreMetrics*, const char*, const char*, const char*, std::string*) { return false; }
bool CDriverManager::GetHWInfoFormIPSv2(std::vector<TMemorySpec>*, CStringW) { return false; }
bool CDriverManager::GetQuickAccInfo(const char*) { return false; }
bool CDriverManager::GetASECommonUrl(CStringW, CStringW, CStringW) { return false; }
