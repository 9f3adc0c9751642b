#include <optional>

#include "Common/identity/IdentityValues.h"
#include "Common/suite/HostServices.h"
#include "Common/text/Convert.h"
#include "biz/DriverManager.h"
#include "biz/Evaluation.h"
#include "biz/ServiceCall.h"

namespace {

constexpr int32_t kSecondStep = 2;
constexpr char kNobody[] = "-";  // What the services receive for the user when nobody is logged in.

// The caller's narrow texts are in the thread's ANSI code page; the body is UTF-8.
std::string FromThreadAnsi(const char* text) { return WideToUtf8(ThreadAnsiToWide(OrEmpty(text))); }

// "access_token", "cts_token" and "key_id", which all but the security service send.
Json::Value HostTokens() {
  Json::Value root;
  root["access_token"] = HostAccessToken();
  root["cts_token"] = HostCtsToken();
  root["key_id"] = kKeyId;
  return root;
}

// Who asks, and from which machine. Nothing when an identifier cannot be encrypted, since it may not go
// out in the clear.
std::optional<Json::Value> IdentityBlock(IHostServices& host) {
  const bool loggedIn = host.IsLoggedIn();
  const auto enuid = EncryptIdentifier(loggedIn ? OrEmpty(host.GetOstrelId()) : kNobody);
  const std::string ticket = loggedIn ? ServiceTicket() : "";
  Json::Value data;
  data["st"] = ticket.empty() ? kNobody : ticket;
  data["rm"] = AssistantRealm();
  data["sn"] = GetHashedSN();
  data["ensn"] = WideToUtf8(GetEncryptedSN());
  const auto enusername = EncryptIdentifier(loggedIn ? WideToUtf8(host.GetOid()) : kNobody);
  data["mt"] = WideToUtf8(HostPcType());
  if (!enuid || !enusername) return std::nullopt;
  data["enuid"] = *enuid;
  data["enusername"] = *enusername;
  return data;
}

// The service's record is the only source of its address. The body is asked for only when there is one.
template <typename TMakeBody>
CRefPtr<CHttpWebRequest> MakeEvaluationRequest(const char* key, TMakeBody makeBody) {
  const TServiceAddress address = HostRecordAddress(key);
  IHostServices* const host = g_pHostServices.load();
  if (!address.IsKnown() || !host) return {};
  const std::optional<Json::Value> body = makeBody(*host);
  return body ? MakeJsonRequest(address, *body) : CRefPtr<CHttpWebRequest>();
}

// Reads the number at the path into the record, when the answer gives one that converts.
int32_t ParseNumberAnswer(const std::string& answer, TfrequencyResult* result, CJsonView (*number)(const CJsonView&)) {
  result->raw = Utf8ToWide(answer);
  const auto root = CJsonView::Parse(answer);
  if (!root) return 1;
  if (const auto frequency = number(*root).AsInt()) result->frequency = *frequency;
  return 0;
}

template <typename TParse>
bool SendForRecord(const CRefPtr<CHttpWebRequest>& request, TParse parse, TfrequencyResult* result) {
  const auto answer = SendForAnswer(request);
  return answer && parse(*answer, result) == 0;
}

}  // namespace

CRefPtr<CHttpWebRequest> BuildEvaluationsV2Request(const TEvaluationInfo* info) {
  if (!info) return {};
  return MakeEvaluationRequest("EvaluationsV2", [info](IHostServices& host) -> std::optional<Json::Value> {
    auto data = IdentityBlock(host);
    if (!data) return std::nullopt;
    (*data)["step"] = info->step == kSecondStep ? "2" : "1";
    Json::Value& metadata = (*data)["metadata"];
    metadata["memory"] = info->memory;
    metadata["hdd"]["garbage"] = info->garbage;
    metadata["driver"] = info->driver;
    Json::Value& summary = (*data)["score"]["summary"];
    summary["score"] = info->score;
    summary["result"] = WideToUtf8(info->result);
    summary["version"] = FromThreadAnsi(info->version);
    Json::Value root = HostTokens();
    root["data"] = std::move(*data);
    return root;
  });
}

CRefPtr<CHttpWebRequest> BuildAuxiliaryV2Request(const TEvaluationInfo* info) {
  if (!info) return {};
  return MakeEvaluationRequest("AuxiliaryV2", [info](IHostServices& host) -> std::optional<Json::Value> {
    auto data = IdentityBlock(host);
    if (!data) return std::nullopt;
    (*data)["come_from"] = FromThreadAnsi(info->come_from);
    Json::Value root = HostTokens();
    root["data"] = std::move(*data);
    return root;
  });
}

CRefPtr<CHttpWebRequest> BuildFrequencyV2Request() {
  return MakeEvaluationRequest("FrequencyV2", [](IHostServices&) { return std::optional(HostTokens()); });
}

CRefPtr<CHttpWebRequest> BuildSecurityNumV2Request() {
  return MakeEvaluationRequest("SecurityNumV2", [](IHostServices&) {
    Json::Value root;
    root["access_token"] = HostAccessToken();
    return std::optional(root);
  });
}

int32_t ParseFrequencyResult(const std::string& answer, TfrequencyResult* result) {
  return ParseNumberAnswer(answer, result, [](const CJsonView& root) { return root["data"]["frequency"]; });
}

// The security service lists its counts; the first one is this machine's.
int32_t ParseSecurityNumResult(const std::string& answer, TfrequencyResult* result) {
  return ParseNumberAnswer(answer, result, [](const CJsonView& root) { return root["data"].At(0)["intercepNum"]; });
}

void CDriverManager::AsyncEvaluationsV2(TEvaluationInfo* info, tdwutil::IAsyncCallback* callback) try {
  SendForCallback(this, BuildEvaluationsV2Request(info), &CDriverManager::OnEvaluationResponse, callback);
} catch (...) {
  LogEscapedException(__func__);
}

void CDriverManager::AsyncAuxiliaryV2(TEvaluationInfo* info, tdwutil::IAsyncCallback* callback) try {
  SendForCallback(this, BuildAuxiliaryV2Request(info), &CDriverManager::OnEvaluationResponse, callback);
} catch (...) {
  LogEscapedException(__func__);
}

void CDriverManager::AsyncFrequencyV2(tdwutil::IAsyncCallback* callback) try {
  SendForCallback(this, BuildFrequencyV2Request(), &CDriverManager::OnEvaluationResponse, callback);
} catch (...) {
  LogEscapedException(__func__);
}

void CDriverManager::AsyncSecurityNumV2(tdwutil::IAsyncCallback* callback) try {
  SendForCallback(this, BuildSecurityNumV2Request(), &CDriverManager::OnSecurityNumResponse, callback);
} catch (...) {
  LogEscapedException(__func__);
}

bool CDriverManager::SyncEvaluationsV2(TEvaluationInfo* info, TfrequencyResult* result) try {
  return SendForRecord(BuildEvaluationsV2Request(info), ParseFrequencyResult, result);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::SyncAuxiliaryV2(TEvaluationInfo* info, TfrequencyResult* result) try {
  return SendForRecord(BuildAuxiliaryV2Request(info), ParseFrequencyResult, result);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::SyncFrequencyV2(TfrequencyResult* result) try {
  return SendForRecord(BuildFrequencyV2Request(), ParseFrequencyResult, result);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a handler takes a copy of its user value.
void CDriverManager::OnEvaluationResponse(tdwutil::CAsyncResult* result, tdwutil::CAny callback) try {
  DeliverAnswer(result, callback, ParseFrequencyResult);
} catch (...) {
  LogEscapedException(__func__);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a handler takes a copy of its user value.
void CDriverManager::OnSecurityNumResponse(tdwutil::CAsyncResult* result, tdwutil::CAny callback) try {
  DeliverAnswer(result, callback, ParseSecurityNumResult);
} catch (...) {
  LogEscapedException(__func__);
}
