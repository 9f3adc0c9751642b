// The operations whose services are not built yet. Each answers as its service does when it cannot be
// reached, and logs nothing.

#include "biz/DriverManager.h"

void CDriverManager::AsyncPrivilegeInfo(tdwutil::IAsyncCallback*) {}
bool CDriverManager::SyncPrivilegeInfo() { return false; }
bool CDriverManager::SyncAliasGet(TAliasInfo*) { return false; }
bool CDriverManager::GetHWInfoFormIPSv2(std::vector<TMemorySpec>*, CStringW) { return false; }
