#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/CStringW.h"
#include "asynchttp/async/RefPtr.h"

namespace tdwutil {
class IAsyncCallback;
}

// The records that the operations fill. Each is defined beside the family of services that fills it.
struct TAccountInfo;
struct TAdBidInfo;
struct TAdviceItem;
struct TAliasInfo;
struct TAseAdInfo;
struct TBusinessInfo;
struct TEvaluationInfo;
struct TfrequencyResult;
struct TLoginResult;
struct TMemberInfo;
struct TMemberUnLoginData;
struct TMemorySpec;
struct TMessageInfo;
struct TScoreMetrics;
struct TWarrantyInfo;

// The client of the maker's web services. Hosts call it through this table, so the order of the
// operations is fixed: add nothing in between. A null narrow text is the empty text.
class IDriverManager {
 public:
  virtual HANDLE Init() = 0;

  // Evaluation and privileges, asynchronous: the callback receives the result on a worker thread.
  virtual void AsyncEvaluationsV2(TEvaluationInfo* info, tdwutil::IAsyncCallback* callback) = 0;
  virtual void AsyncAuxiliaryV2(TEvaluationInfo* info, tdwutil::IAsyncCallback* callback) = 0;
  virtual void AsyncFrequencyV2(tdwutil::IAsyncCallback* callback) = 0;
  virtual void AsyncSecurityNumV2(tdwutil::IAsyncCallback* callback) = 0;
  virtual void AsyncPrivilegeInfo(tdwutil::IAsyncCallback* callback) = 0;

  virtual bool SyncEvaluationsV2(TEvaluationInfo* info, TfrequencyResult* result) = 0;
  virtual bool SyncAuxiliaryV2(TEvaluationInfo* info, TfrequencyResult* result) = 0;
  virtual bool SyncFrequencyV2(TfrequencyResult* result) = 0;
  virtual bool SyncPrivilegeAD() = 0;
  virtual bool SyncPrivilegeInfo() = 0;
  virtual bool SyncAliasGet(TAliasInfo* alias) = 0;
  virtual bool SyncWarranty(std::string accessToken, TWarrantyInfo* warranty) = 0;
  virtual bool SyncPrivilegeAdvice(std::vector<TAdviceItem>* items) = 0;

  // Member centre and advertising.
  virtual bool GetMemberData(TMemberInfo* member, CStringW token) = 0;
  virtual bool GetMemberUnLoginData() = 0;
  virtual bool SyncMemberSynchActivity(CStringW token, CStringW activityCode) = 0;
  virtual bool GetAdviceInfoByASE(std::vector<CRefPtr<TAdBidInfo>>* ads, CStringW serviceTicket) = 0;
  virtual bool GetBusinessInfo(std::vector<CRefPtr<TBusinessInfo>>* items) = 0;

  // Account and member values kept in the registry.
  virtual bool ReadAccountInfo(CStringW accountId, TAccountInfo* account) = 0;
  virtual bool ReadMemberValues(CStringW accountId, TMemberInfo* member) = 0;
  virtual bool ParseMemberInfo(CStringW accountId, TMemberInfo* member) = 0;
  virtual bool ParseMemberUnLoginData(TMemberUnLoginData* data) = 0;
  virtual bool WriteMemberValues(CStringW accountId, TMemberInfo* member) = 0;
  virtual bool GetLinkPhone(CStringW loginName) = 0;

  // Reports that run on threads of their own and return at once.
  virtual void AsyncReportHardwareInfo() = 0;
  virtual void AsyncReportPersonasManagerOffline() = 0;
  virtual void AsyncReportPersonasRealTime(CStringW visitPosition) = 0;

  // Device-id accounts.
  virtual bool DeviceIdLogin2(const char* accessToken, CStringW email, TLoginResult* result, int32_t source) = 0;
  virtual bool LoginWithWindowsAccount(const char* accessToken, TLoginResult* result, int32_t source) = 0;
  virtual bool DeviceIdCheck(const char* accessToken, CStringW email, int32_t* absent) = 0;
  virtual bool CheckWindowsAccount(const char* accessToken, int32_t* absent) = 0;
  virtual bool GenDeviceId2(const char* accessToken, TLoginResult* result) = 0;
  virtual bool GetOneCodeBySN(const char* accessToken, TLoginResult* result) = 0;
  virtual bool WelcomePageLogin(const char* accessToken, TLoginResult* result) = 0;

  // Logs and statistics.
  virtual bool UploadFeedbackLog(const char* accessToken) = 0;
  virtual bool UploadDumpLog(const char* accessToken, CStringW dumpPath, CStringW problem, CStringW contact) = 0;
  virtual bool UploadUpdateLog(const char* accessToken) = 0;
  virtual bool AsyncReportTeuDailyLiving(const char* source, const char* accessToken) = 0;

  // WLAN expansion.
  virtual bool WlanExpansionHeartBeat(const char* accessToken) = 0;
  virtual bool WlanExpansionStatus(const char* accessToken) = 0;

  virtual int32_t SaveAccountInfo(std::string answer) = 0;

  // Message centre, level and score.
  virtual bool PushMsg(const char* accessToken, const char* businessType, const char* accountId, const char* userName,
                       std::string* answer) = 0;
  virtual bool ReportLevel(int32_t level, const char* accessToken, const char* businessType, const char* accountId,
                           const char* userName, std::string* unused) = 0;
  virtual bool GetMessageList(std::vector<TMessageInfo*>* messages, const char* accessToken, const char* businessType,
                              const char* accountId, const char* userName, std::string* answer) = 0;
  virtual bool CalcScore(TScoreMetrics* metrics, const char* accessToken, const char* accountId, const char* userName,
                         std::string* answer) = 0;

  virtual bool GetHWInfoFormIPSv2(std::vector<TMemorySpec>* memory, CStringW accessToken) = 0;
  virtual bool GetQuickAccInfo(const char* accessToken) = 0;

  // Ad bidding.
  virtual bool GetASECommonUrl(CStringW positionId, CStringW serviceTicket, CStringW contentKey) = 0;
  virtual bool ParseASECommonData(std::vector<CRefPtr<TAseAdInfo>>* ads, CStringW positionId, CStringW contentKey) = 0;
  // The local path of the picture, or the URL when it could not be had.
  virtual CStringW DownloadPicture(CStringW folder, CStringW pictureUrl) = 0;

 protected:
  ~IDriverManager() = default;
};

class IHostServices;

// The DLL's export through which a host hands over its services (null takes them back) and reaches the
// one manager of the process.
extern "C" IDriverManager* AttachHostServices(IHostServices* host);
