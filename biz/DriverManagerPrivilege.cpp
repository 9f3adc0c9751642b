#include <map>

#include "Common/suite/HostServices.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/Account.h"
#include "biz/DriverManager.h"
#include "biz/Privilege.h"
#include "biz/ServiceCall.h"

namespace {

constexpr wchar_t kFormContentType[] = L"application/x-www-form-urlencoded";

// Who is logged in: the user's ticket for the assistant realm and the account id; both empty for nobody.
struct TUserCredentials {
  std::string ticket;
  std::string accountId;

  bool IsComplete() const { return !ticket.empty() && !accountId.empty(); }
};

TUserCredentials LoggedInUser(IHostServices* host) {
  if (!host || !host->IsLoggedIn()) return {};
  return {ServiceTicket(), OrEmpty(host->GetOstrelId())};
}

// A member of the user's record that can be read as the kind its value needs; absent otherwise, so that
// nothing is logged or written for it.
void KeepPrivilegeNumber(const CJsonView& user, const char* member, const wchar_t* value) {
  const auto number = user[member].AsInt();
  if (!number) return;
  LOG_INFO(L"%S:%s", member, user[member].AsWideText().value_or(CStringW()));
  RegWriteHkcuDword(kPrivilegeInfoKey, value, true, static_cast<DWORD>(*number));
}

std::optional<CStringW> PrivilegeText(const CJsonView& user, const char* member) {
  auto text = user[member].AsWideText();
  if (text) LOG_INFO(L"%S:%s", member, *text);
  return text;
}

void KeepPrivilegeText(const wchar_t* value, const CStringW& text) {
  RegWriteValue(kPrivilegeInfoKey, value, text, true, HKEY_CURRENT_USER);
}

}  // namespace

CRefPtr<CHttpWebRequest> BuildPrivilegeInfoRequest() {
  const TServiceAddress address = HostRecordAddress("PrivilegeInfo");
  const TUserCredentials user = LoggedInUser(g_pHostServices.load());
  if (!address.IsKnown() || !user.IsComplete()) return {};
  // Always a form POST, whatever the record says.
  CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(address.url, TApiInfo::kPost);
  request->SetContentType(kFormContentType);
  request->SetPostData("ostrelId=" + EscapeAppendedValue(user.accountId) +
                       "&token=" + EscapeAppendedValue(user.ticket));
  return request;
}

CRefPtr<CHttpWebRequest> BuildAliasGetRequest() {
  const TServiceAddress address = HostRecordAddress("AliasGet");
  if (!address.IsKnown()) return {};
  const CStringW url = address.url + (address.url.Contains(L"?") ? L"&rvtick=" : L"?rvtick=") +
                       EscapeAppendedValue(Utf8ToWide(LoggedInUser(g_pHostServices.load()).ticket)) + L"&realm=" +
                       EscapeAppendedValue(Utf8ToWide(AssistantRealm()));
  CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, address.method);
  request->SetContentType(kJsonContentType);
  return request;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the asynchronous reader takes parsers of this form.
int32_t parseprivilegeinfo(std::string answer, TPrivilegeResult* record) {
  LOG_INFO(L"parseprivilegeinfo");
  record->answer = Utf8ToWide(answer);
  const auto root = CJsonView::Parse(answer);
  if (!root) return 1;
  if ((*root)["data"].IsNull()) return 0;

  LOG_INFO(L"data is not Null");
  const CJsonView user = (*root)["data"]["user"];
  KeepPrivilegeNumber(user, "activity", L"activity");
  KeepPrivilegeNumber(user, "goldCoin", L"goldCoin");
  if (const auto url = PrivilegeText(user, "headimgurl")) {
    LOG_INFO(L"开始下载头像图片");
    if (const auto path = DownloadHeadImage(*url)) KeepPrivilegeText(L"headimgpath", *path);
  }
  if (const auto loginName = PrivilegeText(user, "loginName")) KeepPrivilegeText(L"loginname", *loginName);
  if (const auto nickname = PrivilegeText(user, "nickname")) KeepPrivilegeText(L"nickname", *nickname);
  return 0;
}

int32_t ParseAliasGetResult(const std::string& answer, TAliasInfo* record) {
  const auto root = CJsonView::Parse(answer);
  if (!root) return 1;
  const CJsonView alias = (*root)["IdentityInfo"]["Alias"].At(0);
  if (!alias.IsNull()) {
    record->verified = alias["AliasVerified"].AsInt().value_or(0) != 0;
    record->name = alias["AliasName"].AsWideText().value_or(CStringW());
  }
  return 0;
}

void CDriverManager::AsyncPrivilegeInfo(tdwutil::IAsyncCallback* callback) try {
  SendForCallback(this, BuildPrivilegeInfoRequest(), &CDriverManager::OnPrivilegeInfoResponse, callback);
} catch (...) {
  LogEscapedException(__func__);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the form of an asynchronous callback's handler.
void CDriverManager::OnPrivilegeInfoResponse(tdwutil::CAsyncResult* result, tdwutil::CAny callback) try {
  DeliverAnswer(result, callback, parseprivilegeinfo);
} catch (...) {
  LogEscapedException(__func__);
}

bool CDriverManager::SyncPrivilegeInfo() try {
  const TServiceAddress address = HostRecordAddress("PrivilegeInfo");
  const TUserCredentials user = LoggedInUser(g_pHostServices.load());
  if (!address.IsKnown() || !user.IsComplete()) return false;
  const std::map<CStringW, CStringW> form = {{L"ostrelId", AnsiToWide(user.accountId)},
                                             {L"token", Utf8ToWide(user.ticket)}};
  std::string answer;
  return HttpPostForm(form, answer, address.url) && SaveAccountInfo(answer) == 0;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::SyncAliasGet(TAliasInfo* alias) try {
  const auto answer = SendForAnswer(BuildAliasGetRequest());
  return answer && ParseAliasGetResult(*answer, alias) == 0;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}
