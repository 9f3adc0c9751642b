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
bool CDriverManager::GetMemberData(TMemberInfo*, CStringW) { return false; }
bool CDriverManager::GetMemberUnLoginData() { return false; }
bool CDriverManager::SyncMemberSynchActivity(CStringW, CStringW) { return false; }
bool CDriverManager::GetBusinessInfo(std::vector<CRefPtr<TBusinessInfo>>*) { return false; }
bool CDriverManager::ReadAccountInfo(CStringW, TAccountInfo*) { return false; }
bool CDriverManager::ReadMemberValues(CStringW, TMemberInfo*) { return false; }
bool CDriverManager::ParseMemberInfo(CStringW, TMemberInfo*) { return false; }
bool CDriverManager::ParseMemberUnLoginData(TMemberUnLoginData*) { return false; }
bool CDriverManager::WriteMemberValues(CStringW, TMemberInfo*) { return false; }
bool CDriverManager::GetLinkPhone(CStringW) { return false; }
void CDriverManager::AsyncReportHardwareInfo() {}
void CDriverManager::AsyncReportPersonasManagerOffline() {}
void CDriverManager::AsyncReportPersonasRealTime(CStringW) {}
bool CDriverManager::UploadFeedbackLog(const char*) { return false; }
bool CDriverManager::UploadDumpLog(const char*, CStringW, CStringW, CStringW) { return false; }
bool CDriverManager::UploadUpdateLog(const char*) { return false; }
int32_t CDriverManager::SaveAccountInfo(std::string) { return 1; }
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
bool CDriverManager::GetASECommonUrl(CStringW, CStringW, CStringW) { return false; }
