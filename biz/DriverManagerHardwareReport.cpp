#include <array>
#include <memory>
#include <utility>

#include "Common/identity/AdapterAddresses.h"
#include "Common/identity/IdentityValues.h"
#include "Common/suite/HostServices.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "asynchttp/async/LibThread.h"
#include "biz/DriverHardwareInfo.h"
#include "biz/DriverManager.h"
#include "biz/DriverManagerPlugin.h"
#include "biz/ServiceCall.h"

namespace {

constexpr wchar_t kReportedKey[] = L"Software\\Ostrel\\Tidewatch\\oidhardware";
constexpr DWORD kReported = 1;
constexpr DWORD kAnswerTimeoutMs = 50'000;
constexpr int kHttpOk = 200;  // The service tells a stored report by this status alone.

// The attempt that is waiting for the plug-in's answer. The plug-in's callback carries no context, so
// each attempt hands it a callback of its own from a ring: the late answers of an earlier attempt arrive
// at another one and are dropped, and cannot complete or signal the attempt that runs now.
constexpr size_t kCallbackCount = 8;

struct THardwareAttempt {
  CCriticalSection lock;
  size_t slot = 0;
  std::unique_ptr<TDriverHardwareInfo> record;  // Null between attempts.
  int dirver_pluginStatus = 0;
};

THardwareAttempt& Attempt() {
  // Never destroyed: a plug-in thread may answer while the process unloads.
  static THardwareAttempt* const attempt = new THardwareAttempt();
  return *attempt;
}

bool IsFinalStatus(int status) {
  return status == CResponse::kStatusFailed || status == CResponse::kStatusAborted || status == CResponse::kStatusFinal;
}

void CBHardwareInfo(size_t slot, CResponse* answer) {
  const std::unique_ptr<CResponse> response(answer);
  THardwareAttempt& attempt = Attempt();
  const CScopedLock lock(attempt.lock);
  if (!attempt.record || slot != attempt.slot) {
    LOG_INFO(L"driver_hardwareInfo NULL");
    return;
  }
  if (!response) {
    LOG_INFO(L"driver_hardwareInfo  pResponse NULL");
    attempt.dirver_pluginStatus = CResponse::kStatusFailed;
    SetEvent(g_hHardwareInfoEvent.load());
    return;
  }
  attempt.dirver_pluginStatus = response->status;
  LOG_INFO(L"dirver_pluginStatus:%d", response->status);
  if (response->typeName.EqualsNoCase(CHardwareInfoResponse::kTypeName)) {
    if (const auto* const hardware = dynamic_cast<const CHardwareInfoResponse*>(response.get())) {
      CopyHardwareAnswer(*hardware, *attempt.record);
    }
  }
  if (IsFinalStatus(response->status)) SetEvent(g_hHardwareInfoEvent.load());
}

template <size_t... Slots>
constexpr std::array<ResponseCallback, sizeof...(Slots)> MakeCallbacks(std::index_sequence<Slots...>) {
  return {[](CResponse* response) { CBHardwareInfo(Slots, response); }...};
}

constexpr auto kCallbacks = MakeCallbacks(std::make_index_sequence<kCallbackCount>());

// A new, empty record, a status that is not final yet and the next callback of the ring.
ResponseCallback BeginAttempt() {
  THardwareAttempt& attempt = Attempt();
  const CScopedLock lock(attempt.lock);
  attempt.slot = (attempt.slot + 1) % kCallbackCount;
  attempt.record = std::make_unique<TDriverHardwareInfo>();
  attempt.dirver_pluginStatus = 0;
  return kCallbacks[attempt.slot];
}

// The record, when the plug-in's final status said it is whole; after this, answers find no attempt.
std::unique_ptr<TDriverHardwareInfo> EndAttempt() {
  THardwareAttempt& attempt = Attempt();
  const CScopedLock lock(attempt.lock);
  std::unique_ptr<TDriverHardwareInfo> record = std::move(attempt.record);
  if (attempt.dirver_pluginStatus != CResponse::kStatusFinal) record.reset();
  return record;
}

Json::Value SummaryMembers(const TDriverHardwareInfo& info) {
  Json::Value summary;
  summary["cpu"] = info.cpuSummary;
  summary["motherboard"] = info.boardSummary;
  summary["memory"] = info.memorySummary;
  summary["hd"] = info.diskSummary;
  // The service has always received the battery's summary here, and the network card's under "mic".
  summary["gcard"] = info.batterySummary;
  summary["display"] = info.displaySummary;
  summary["audio"] = info.soundSummary;
  summary["mic"] = info.netCardSummary;
  summary["displayer"] = info.monitorSummary;
  return summary;
}

Json::Value MakeReportBody(IHostServices& host, const TDriverHardwareInfo& info) {
  CStringW osName;
  int bits = 0;
  GetOSNameAndBits(osName, bits);

  Json::Value body;
  body["access_token"] = OrEmpty(host.GetAccessToken());
  body["sn"] = GetHashedSN();
  body["st"] = ServiceTicket();
  body["rm"] = AssistantRealm();
  body["uid"] = OrEmpty(host.GetOstrelId());
  body["os"] = WideToUtf8(osName);
  body["bit"] = Json::UInt(bits);
  body["mt"] = WideToUtf8(HostPcType());
  body["ensn"] = WideToUtf8(GetEncryptedSN());
  body["macadd"] = WideToUtf8(FirstAdapterMac());
  body["macludp"] = WideToUtf8(GetPhysicalAdapterMac());
  body["hardware"]["summary"] = SummaryMembers(info);
  return body;
}

}  // namespace

void CDriverManager::AsyncReportHardwareInfo() {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return;
  if (!host->IsLoggedIn()) {
    LOG_ERROR(L"用户尚未登录，不上报硬件信息！");
    return;
  }
  const CStringW accountId = host->GetOid();
  if (accountId.IsEmpty()) {
    LOG_INFO(L"oid为空 无法上报数据，AsyncReportHardwareInfo");
    return;
  }
  DWORD reported = 0;
  if (RegReadHkcuDword(kReportedKey, accountId, reported) && reported == kReported) {
    LOG_INFO(L"已经上报过数据，不再上报");
    return;
  }
  StartAsyncCall(tdwutil::MakeAsyncMemFun(this, &CDriverManager::ReportHardwareinfoInThread));
}

void CDriverManager::ReportHardwareinfoInThread() {
  LOG_INFO(L"Start Report Info");
  if (!SyncGetHardwareInfo()) {
    LOG_ERROR(L"SyncGetHardwareInfo Failed");
    return;
  }
  // The host may have gone since the report was asked for.
  IHostServices* const host = g_pHostServices.load();
  if (!host) return;
  LOG_INFO(L"start http SendHardwareInfo");
  const Json::Value body = MakeReportBody(*host, *driver_hardwareInfo.load());

  const TServiceAddress address = HostRecordAddress("PcInfoForPhoneWrite");
  if (!address.IsKnown()) {
    LOG_ERROR(L"PcInfoForPhone API NULL");
    return;
  }
  const CRefPtr<CHttpWebRequest> request = MakeJsonRequest(address, body);
  const bool sent = request->Send();
  const int status = request->GetStatus();
  if (!sent || status != kHttpOk) {
    LOG_ERROR(L"ReportHardwareinfoInThread http failed:%d", status);
    return;
  }
  LOG_INFO(L"report info successed");
  RegWriteHkcuDword(kReportedKey, host->GetOid(), true, kReported);
}

bool CDriverManager::SyncGetHardwareInfo() {
  const CScopedLock lock(m_hardwareInfoLock);
  if (driver_hardwareInfo.load()) return true;

  // A failed check or load leaves no record behind, so the next call asks again.
  IPlugin* const plugin = LoadSurveyorPlugin();
  if (!plugin) return false;

  const HANDLE answered = g_hHardwareInfoEvent.load();
  ResetEvent(answered);
  const ResponseCallback callback = BeginAttempt();
  // The request is the plug-in's from here on; it answers on a thread of its own.
  auto request = std::make_unique<CRequest>();
  FillHardwareInfoRequest(*request, true);
  plugin->HandleAppRequest(request.release(), callback, 0);
  const bool signalled = WaitForSingleObject(answered, kAnswerTimeoutMs) == WAIT_OBJECT_0;
  std::unique_ptr<TDriverHardwareInfo> record = EndAttempt();
  if (!signalled) {
    LOG_ERROR(L"获取硬件信息超时");
    return false;
  }
  if (!record) return false;
  driver_hardwareInfo = record.release();
  return true;
}
