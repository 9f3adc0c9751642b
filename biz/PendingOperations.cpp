// The operations whose services are not built yet. Each answers as its service does when it cannot be
// reached, and logs nothing.

#include "biz/DriverManager.h"

void CDriverManager::AsyncPrivilegeInfo(tdwutil::IAsyncCallback*) {}
bool CDriverManager::SyncPrivilegeInfo() { return false; }
bool CDriverManager::SyncAliasGet(TAliasInfo*) { return false; }
bool CDriverManager::GetMemberData(TMemberInfo*, CStringW) { return false; }
bool CDriverManager::GetMemberUnLoginData() { return false; }
bool CDriverManager::SyncMemberSynchActivity(CStringW, CStringW) { return false; }
bool CDriverManager::ReadAccountInfo(CStringW, TAccountInfo*) { return false; }
bool CDriverManager::ReadMemberValues(CStringW, TMemberInfo*) { return false; }
bool CDriverManager::ParseMemberInfo(CStringW, TMemberInfo*) { return false; }
bool CDriverManager::ParseMemberUnLoginData(TMemberUnLoginData*) { return false; }
bool CDriverManager::WriteMemberValues(CStringW, TMemberInfo*) { return false; }
bool CDriverManager::GetLinkPhone(CStringW) { return false; }
int32_t CDriverManager::SaveAccountInfo(std::string) { return 1; }
bool CDriverManager::GetHWInfoFormIPSv2(std::vector<TMemorySpec>*, CStringW) { return false; }
