// The network-expansion feature: may this machine use it, and a heartbeat while it does.

#include <optional>
#include <string>
#include <utility>

#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/ConfigValue.h"
#include "Common/suite/HostServices.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "Common/text/CredentialMask.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/DriverManager.h"
#include "biz/ServiceCall.h"
#include "biz/Wlan.h"

namespace {

// The LAN id that the service assigns, kept in the process's own registry view.
constexpr wchar_t kLanIdKey[] = L"Software\\Ostrel\\Tidewatch";
constexpr wchar_t kLanIdValue[] = L"WlanLanId";
constexpr bool kDefaultView = false;

// The override file first, then the built-in address, which a record's method and non-empty URL change.
TServiceAddress HeartBeatAddress() {
  const CStringW overridden = GetConfigValue(L"wlanheartbeaturl", CStringW());
  if (!overridden.IsEmpty()) return {overridden, TApiInfo::kGet};
  return ResolveAddress("WlanExpansionHeartBeat", BuiltInAddress("device", L"/api/netExt/activation", TApiInfo::kGet),
                        ERecordUse::kMethodAndNonEmptyUrl);
}

// The override file first, then the built-in address, which only the host's record with a URL replaces.
CStringW StatusUrl(IHostServices* host) {
  CStringW overridden = GetConfigValue(L"wlanstatusurl", CStringW());
  if (!overridden.IsEmpty()) return overridden;
  const TApiInfo* const record = host ? host->GetApi("WlanExpansionStatus") : nullptr;
  if (record && !record->url.empty()) return Utf8ToWide(record->url);
  return BuiltInAddress("device", L"/api/netExt/extends", TApiInfo::kPost).url;
}

CStringW KeptLanId() {
  CStringW lanId;
  RegReadHklmString(kLanIdKey, kLanIdValue, kDefaultView, lanId);
  return lanId;
}

// Nothing when the answer does not grant the feature; else the LAN id that it assigns, empty for none.
std::optional<CStringW> ReadGrantedLanId(const std::string& answer) {
  const CJsonView root = CJsonView::ParseOrNull(answer);
  const CJsonView data = root["data"];
  if (root["err_code"].AsInt() != 0 || data.IsNull() || data["isExtend"].AsBool() != true) return std::nullopt;
  return data["lanId"].AsWideText().value_or(CStringW());
}

std::string DeviceRecord(IHostServices& host) {
  Json::Value record;
  record["uid"] = OrEmpty(host.GetOstrelId());
  record["user_name"] = WideToUtf8(host.GetOid());
  record["sn"] = WideToUtf8(GetSerialNumber());
  record["mac"] = WideToUtf8(FirstAdapterMac());
  record["mt"] = WideToUtf8(HostPcType());
  record["channel"] = WideToUtf8(GetChannel());
  record["client_version"] = WideToUtf8(GetClientVersion());
  record["bigdata_version"] = WideToUtf8(ReadData32CfgValue(L"versionCode"));
  return WriteJson(record);
}

}  // namespace

std::string BuildWlanStatusBody(const char* accessToken) {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return "";
  const auto data = EncryptRecord(DeviceRecord(*host));
  if (!data) return "";

  Json::Value body;
  body["access_token"] = OrEmpty(accessToken);
  body["cts_token"] = HostCtsToken();
  body["key_id"] = kKeyId;
  body["data"] = *data;
  return WriteJson(body);
}

// The service counts the heartbeat; whatever it answers, the caller learns nothing.
bool CDriverManager::WlanExpansionHeartBeat(const char* accessToken) try {
  const TServiceAddress address = HeartBeatAddress();
  const CStringW token = Utf8ToWide(OrEmpty(accessToken));
  if (address.method != TApiInfo::kGet || !address.IsKnown() || token.IsEmpty()) return false;

  CStringW url = address.url + L"?access_token=" + EscapeAppendedValue(token);
  if (const CStringW lanId = KeptLanId(); !lanId.IsEmpty()) {
    LOG_INFO(L"Wlan lanId is %s", lanId);
    url += L"&lanId=" + EscapeAppendedValue(lanId);
  }
  std::string answer;
  const bool ok = HttpGet(answer, url);
  LOG_INFO(L"Wlan httppost heartbeat url:%s,result:%d,response:%s", MaskCredentials(url), ok ? 1 : 0,
           Utf8ToWide(answer));
  return false;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::WlanExpansionStatus(const char* accessToken) try {
  IHostServices* const host = g_pHostServices.load();
  bool supported = false;
  const CStringW url = StatusUrl(host);
  // Without a key for the device record nothing goes out.
  const std::string body = url.IsEmpty() ? "" : BuildWlanStatusBody(accessToken);
  if (!body.empty()) {
    std::string answer;
    const bool ok = HttpGetOrPost(url, L"application/json", nullptr, body, answer, false);
    LOG_INFO(L"Wlan httpPost support url:%s,post body:%s,result:%d,response:%s", url, MaskCredentials(Utf8ToWide(body)),
             ok ? 1 : 0, Utf8ToWide(answer));
    const auto lanId = ok ? ReadGrantedLanId(answer) : std::nullopt;
    supported = lanId.has_value();
    if (supported && !lanId->IsEmpty()) {
      LOG_INFO(L"Wlan lanId is %s", *lanId);
      // Without the rights for the machine's key the next heartbeat goes without a LAN id.
      RegWriteValue(kLanIdKey, kLanIdValue, *lanId, kDefaultView, HKEY_LOCAL_MACHINE);
    }
  }
  if (host) {
    const std::pair<CStringW, CStringW> detail(L"NetExpansionSupport", supported ? L"1" : L"0");
    host->TrackEvent(L"Business", L"BB0000", L"NetDiagnosisView", 1, 1, &detail);
  }
  return supported;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}
