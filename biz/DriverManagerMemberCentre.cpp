#include <map>

#include "Common/suite/HostServices.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/Account.h"
#include "biz/AccountRegistry.h"
#include "biz/DriverManager.h"
#include "biz/Member.h"
#include "biz/ServiceCall.h"

namespace {

constexpr char kMemberService[] = "member";

// The member service's answer for a token, or nothing when it could not be had or was empty. The service is
// asked with GET only: a record that says otherwise leaves nothing to ask.
std::optional<std::string> AskMemberService(const char* key, const wchar_t* path, const CStringW& token) {
  const TServiceAddress address = ResolveOverridableAddress(key, BuiltInAddress(kMemberService, path, TApiInfo::kGet),
                                                            ERecordUse::kWholeUnlessUrlEmpty);
  if (!address.IsKnown() || address.method != TApiInfo::kGet) return std::nullopt;

  const CStringW url = address.url + L"?token=" + EscapeAppendedValue(token) + L"&realm=" +
                       EscapeAppendedValue(Utf8ToWide(AssistantRealm()));
  std::string answer;
  if (!HttpGet(answer, url) || answer.empty()) return std::nullopt;
  return answer;
}

}  // namespace

bool CDriverManager::GetMemberData(TMemberInfo* member, CStringW token) try {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return false;
  const auto key = AccountKey(AnsiToWide(OrEmpty(host->GetOstrelId())));
  if (!key) return false;
  const auto answer = AskMemberService("memberDataUrl", L"/v1/f/ms/msg/pc/newLogin", token);
  if (!answer) return false;

  // The answer is kept as it came, also when it cannot be used.
  CAccountKeyWriter account(*key);
  account.Text(L"memberInfo", Utf8ToWide(*answer));
  const auto root = CJsonView::Parse(*answer);
  if (!root || (*root)["code"].IsNull() || (*root)["data"].IsNull()) return false;

  const CJsonView data = (*root)["data"];
  ReadMemberAnswerValues(*this, data, *member, &account);
  member->activityTitle = data["activityTitle"].AsWideText().value_or(CStringW());
  account.Text(L"activityTitle", member->activityTitle);
  member->equityTitle = data["equitysTitle"].AsWideText().value_or(CStringW());
  account.Text(L"equitysTitle", member->equityTitle);
  ReadMemberAnswerLists(*this, data, *member);
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::GetMemberUnLoginData() try {
  if (!g_pHostServices.load()) return false;
  // Nobody is logged in, so there is no token to send.
  const auto answer = AskMemberService("memberUnLoginDataUrl", L"/v1/f/ms/msg/pc/unlogin", CStringW());
  if (!answer) return false;

  CAccountKeyWriter(kAccountInfoKey).Text(L"memberUnLoginData", Utf8ToWide(*answer));
  // The pictures are fetched now so that they are there when the answer is shown.
  const auto root = CJsonView::Parse(*answer);
  if (!root || (*root)["code"].AsInt() != 0 || (*root)["data"].IsNull()) return true;
  const CJsonView data = (*root)["data"];
  if (const auto footer = data["footerImg"].AsWideText()) {
    LOG_INFO(L"开始下载头像图片");
    FetchMemberPicture(*this, *footer);
  }
  for (const CJsonView& body : data["bodyImgs"].Elements()) {
    if (const auto image = body["bodyImg"].AsWideText()) FetchMemberPicture(*this, *image);
  }
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::SyncMemberSynchActivity(CStringW token, CStringW activityCode) try {
  // Only the configuration's record counts here, also with a host.
  const CStringW url =
      ResolveConfigAddress("SyncMemberSynchActivity",
                           BuiltInAddress(kMemberService, L"/api/v1/sync/data/activity", TApiInfo::kPost),
                           ERecordUse::kNonEmptyUrlOnly)
          .url;
  if (url.IsEmpty()) return false;
  const std::map<CStringW, CStringW> form = {
      {L"token", token}, {L"realm", Utf8ToWide(AssistantRealm())}, {L"code", activityCode}};
  std::string unused;
  return HttpPostForm(form, unused, url);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}
