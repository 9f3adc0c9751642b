#pragma once

#include <windows.h>

#include <atomic>

#include "Common/system/CriticalSection.h"
#include "asynchttp/async/Any.h"
#include "asynchttp/async/AsyncResult.h"
#include "asynchttp/async/EventObserver.h"
#include "biz/IDriverManager.h"

// The one client of the maker's web services in this process. It is made on first use and lives as long
// as the DLL: it is deleted when the host frees the DLL, after the last thread that the DLL started, and
// never when the process ends.
class CDriverManager final : public IDriverManager, public tdwutil::CEventObserver {
 public:
  CDriverManager() = default;

  HANDLE Init() override;
  void AsyncEvaluationsV2(TEvaluationInfo* info, tdwutil::IAsyncCallback* callback) override;
  void AsyncAuxiliaryV2(TEvaluationInfo* info, tdwutil::IAsyncCallback* callback) override;
  void AsyncFrequencyV2(tdwutil::IAsyncCallback* callback) override;
  void AsyncSecurityNumV2(tdwutil::IAsyncCallback* callback) override;
  void AsyncPrivilegeInfo(tdwutil::IAsyncCallback* callback) override;
  bool SyncEvaluationsV2(TEvaluationInfo* info, TfrequencyResult* result) override;
  bool SyncAuxiliaryV2(TEvaluationInfo* info, TfrequencyResult* result) override;
  bool SyncFrequencyV2(TfrequencyResult* result) override;
  bool SyncPrivilegeAD() override;
  bool SyncPrivilegeInfo() override;
  bool SyncAliasGet(TAliasInfo* alias) override;
  bool SyncWarranty(std::string accessToken, TWarrantyInfo* warranty) override;
  bool SyncPrivilegeAdvice(std::vector<TAdviceItem>* items) override;
  bool GetMemberData(TMemberInfo* member, CStringW token) override;
  bool GetMemberUnLoginData() override;
  bool SyncMemberSynchActivity(CStringW token, CStringW activityCode) override;
  bool GetAdviceInfoByASE(std::vector<CRefPtr<TAdBidInfo>>* ads, CStringW serviceTicket) override;
  bool GetBusinessInfo(std::vector<CRefPtr<TBusinessInfo>>* items) override;
  bool ReadAccountInfo(CStringW accountId, TAccountInfo* account) override;
  bool ReadMemberValues(CStringW accountId, TMemberInfo* member) override;
  bool ParseMemberInfo(CStringW accountId, TMemberInfo* member) override;
  bool ParseMemberUnLoginData(TMemberUnLoginData* data) override;
  bool WriteMemberValues(CStringW accountId, TMemberInfo* member) override;
  bool GetLinkPhone(CStringW loginName) override;
  void AsyncReportHardwareInfo() override;
  void AsyncReportPersonasManagerOffline() override;
  void AsyncReportPersonasRealTime(CStringW visitPosition) override;
  bool DeviceIdLogin2(const char* accessToken, CStringW email, TLoginResult* result, int32_t source) override;
  bool LoginWithWindowsAccount(const char* accessToken, TLoginResult* result, int32_t source) override;
  bool DeviceIdCheck(const char* accessToken, CStringW email, int32_t* absent) override;
  bool CheckWindowsAccount(const char* accessToken, int32_t* absent) override;
  bool GenDeviceId2(const char* accessToken, TLoginResult* result) override;
  bool GetOneCodeBySN(const char* accessToken, TLoginResult* result) override;
  bool WelcomePageLogin(const char* accessToken, TLoginResult* result) override;
  bool UploadFeedbackLog(const char* accessToken) override;
  bool UploadDumpLog(const char* accessToken, CStringW dumpPath, CStringW problem, CStringW contact) override;
  bool UploadUpdateLog(const char* accessToken) override;
  bool AsyncReportTeuDailyLiving(const char* source, const char* accessToken) override;
  bool WlanExpansionHeartBeat(const char* accessToken) override;
  bool WlanExpansionStatus(const char* accessToken) override;
  int32_t SaveAccountInfo(std::string answer) override;
  bool PushMsg(const char* accessToken, const char* businessType, const char* accountId, const char* userName,
               std::string* answer) override;
  bool ReportLevel(int32_t level, const char* accessToken, const char* businessType, const char* accountId,
                   const char* userName, std::string* unused) override;
  bool GetMessageList(std::vector<TMessageInfo*>* messages, const char* accessToken, const char* businessType,
                      const char* accountId, const char* userName, std::string* answer) override;
  bool CalcScore(TScoreMetrics* metrics, const char* accessToken, const char* accountId, const char* userName,
                 std::string* answer) override;
  bool GetHWInfoFormIPSv2(std::vector<TMemorySpec>* memory, CStringW accessToken) override;
  bool GetQuickAccInfo(const char* accessToken) override;
  bool GetASECommonUrl(CStringW positionId, CStringW serviceTicket, CStringW contentKey) override;
  bool ParseASECommonData(std::vector<CRefPtr<TAseAdInfo>>* ads, CStringW positionId, CStringW contentKey) override;
  CStringW DownloadPicture(CStringW folder, CStringW pictureUrl) override;

  // Loads this library's plug-in, once its signature is trusted, and waits for its hardware answer, which
  // fills driver_hardwareInfo. Once it has, every call answers true at once.
  bool SyncGetHardwareInfo();
  // The same for the persona reports, which merge the answer into g_pPersonasHardwareInfo on this thread.
  bool SyncGetPersonasHardwareInfo();
  // The daily statistics report that AsyncReportTeuDailyLiving starts; it blocks until it is done, after any
  // report before it.
  void Thread_ReportTeuDailyLiving(const std::string& source, const std::string& accessToken);

 private:
  // Result handlers of the asynchronous operations; the value holds the caller's callback.
  void OnEvaluationResponse(tdwutil::CAsyncResult* result, tdwutil::CAny callback);
  void OnSecurityNumResponse(tdwutil::CAsyncResult* result, tdwutil::CAny callback);
  void OnPrivilegeInfoResponse(tdwutil::CAsyncResult* result, tdwutil::CAny callback);
  void ReportHardwareinfoInThread();
  void Thread_ReportPersonasManagerOffline();
  void Thread_ReportPersonasRealTime(CStringW visitPosition);

  // What the log worker collects.
  enum ELogMode : int { kLogFeedback = 1, kLogUpdate, kLogDumps };
  // Collects, zips and uploads, one upload at a time; a dump's path is absolute, every other folder lies
  // below the user's local application data. True when the service took the zip.
  bool CollectAndUploadLogs(CStringW folder, const std::string& accessToken, int mode, const CStringW& problem,
                            const CStringW& contact);

  CCriticalSection m_hardwareInfoLock;
  CCriticalSection m_logUploadLock;
  std::atomic<bool> m_logUploadResult = false;
  CCriticalSection m_statisticsLock;
  std::atomic<bool> m_statisticsResult = false;  // Read without the lock.
  CCriticalSection m_personaLock;
};

// An operation's last resort, called in its catch (...) block: what its work threw (memory, a conversion)
// is logged, and the operation answers failure, since no exception may reach a host.
void LogEscapedException(const char* operation) noexcept;

// Null until the manager is first used.
extern std::atomic<CDriverManager*> g_pDriverManager;
class CHardwareInfoResponse;
// The plug-in's nine answers, merged for the persona reports; null until they have come whole.
extern CHardwareInfoResponse* g_pPersonasHardwareInfo;

// Signalled when the plug-in's hardware answer has arrived; made by Init, closed when the host frees the DLL.
extern std::atomic<HANDLE> g_hHardwareInfoEvent;

// The manager, made and initialised on the first call, once even when several threads ask at once.
CDriverManager& GetDriverManager();
