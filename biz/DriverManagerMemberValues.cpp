#include <variant>

#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "biz/Account.h"
#include "biz/AccountRegistry.h"
#include "biz/DriverManager.h"
#include "biz/Member.h"
#include "biz/ServiceCall.h"

namespace {

using TMemberField = std::variant<CStringW TMemberInfo::*, int32_t TMemberInfo::*>;

// The member values as an account's key keeps them, in the key's order: texts, then numbers.
struct TStoredValue {
  const wchar_t* name;
  TMemberField field;
};
const TStoredValue kStoredValues[] = {
    {L"headImg", &TMemberInfo::headImg},
    {L"headImgTarget", &TMemberInfo::headImgTarget},
    {L"levelIcon", &TMemberInfo::levelIcon},
    {L"levelTarget", &TMemberInfo::levelTarget},
    {L"membernickName", &TMemberInfo::nickname},
    {L"sensitiveNickName", &TMemberInfo::sensitiveName},
    {L"msgIcon", &TMemberInfo::msgIcon},
    {L"msgTarget", &TMemberInfo::msgTarget},
    {L"coinIcon", &TMemberInfo::coinIcon},
    {L"coinTarget", &TMemberInfo::coinTarget},
    {L"coin", &TMemberInfo::coin},
    {L"level", &TMemberInfo::level},
    {L"msgNum", &TMemberInfo::msgNum},
};

// The member values in the order in which the service's answer is read. A picture has the line that is
// logged before it is fetched.
struct TAnswerValue {
  const char* member;
  TMemberField field;
  const wchar_t* fetching = nullptr;
};
const TAnswerValue kAnswerValues[] = {
    {"msgNum", &TMemberInfo::msgNum},
    {"headImg", &TMemberInfo::headImg, L"开始下载头像图片"},
    {"headImgTarget", &TMemberInfo::headImgTarget},
    {"level", &TMemberInfo::level},
    {"nickname", &TMemberInfo::nickname},
    {"sensitiveName", &TMemberInfo::sensitiveName},
    {"msgIcon", &TMemberInfo::msgIcon, L"开始下载消息图标"},
    {"coinTarget", &TMemberInfo::coinTarget},
    {"msgTarget", &TMemberInfo::msgTarget},
    {"levelTarget", &TMemberInfo::levelTarget},
    {"levelIcon", &TMemberInfo::levelIcon, L"开始下载等级图标"},
    {"coin", &TMemberInfo::coin},
    {"coinIcon", &TMemberInfo::coinIcon, L"开始下载消息图标"},
};

const wchar_t* StoredName(const TMemberField& field) {
  for (const auto& [name, stored] : kStoredValues) {
    if (stored == field) return name;
  }
  return nullptr;
}

// A text of the service's answer; numbers read as their digits.
CStringW TextOf(const CJsonView& value) { return value.AsWideText().value_or(CStringW()); }

}  // namespace

CStringW FetchMemberPicture(IDriverManager& manager, const CStringW& url) {
  return url.IsEmpty() ? url : manager.DownloadPicture(GetDataFolder() + L"icon\\", url);
}

void ReadMemberAnswerValues(IDriverManager& manager, const CJsonView& data, TMemberInfo& member,
                            CAccountKeyWriter* account) {
  for (const auto& [name, field, fetching] : kAnswerValues) {
    const CJsonView value = data[name];
    if (value.IsNull()) continue;
    if (const auto* number = std::get_if<int32_t TMemberInfo::*>(&field)) {
      const auto read = value.AsInt();
      if (!read) continue;
      member.** number = *read;
      if (account) account->Number(StoredName(field), static_cast<DWORD>(*read));
      continue;
    }
    auto text = value.AsWideText();
    if (!text) continue;
    if (fetching) {
      LOG_INFO(L"%s", fetching);
      text = FetchMemberPicture(manager, *text);
    }
    member.*std::get<CStringW TMemberInfo::*>(field) = *text;
    if (account) account->Text(StoredName(field), *text);
  }
}

void ReadMemberAnswerLists(IDriverManager& manager, const CJsonView& data, TMemberInfo& member) {
  // An element that is no object has nothing to show; a member that is missing leaves its text empty.
  for (const CJsonView& equity : data["equitys"].Elements()) {
    if (!equity.IsObject()) continue;
    member.equitys.push_back({.icon = FetchMemberPicture(manager, TextOf(equity["equityIcon"])),
                              .name = TextOf(equity["equityName"]),
                              .target = TextOf(equity["equityTarget"])});
  }
  for (const CJsonView& activity : data["activitys"].Elements()) {
    if (!activity.IsObject()) continue;
    member.activitys.push_back({.icon = FetchMemberPicture(manager, TextOf(activity["activityIcon"])),
                                .name = TextOf(activity["activityName"]),
                                .code = TextOf(activity["activityCode"]),
                                .linkType = TextOf(activity["linkType"]),
                                .target = TextOf(activity["activityTarget"]),
                                .isGrow = activity["isGrow"].AsInt().value_or(0)});
  }
}

bool CDriverManager::ReadMemberValues(CStringW accountId, TMemberInfo* member) try {
  const auto key = AccountKey(accountId);
  const auto reader = key ? CAccountKeyReader::Open(*key) : std::nullopt;
  if (!reader) return false;
  for (const auto& [name, field] : kStoredValues) {
    if (const auto* number = std::get_if<int32_t TMemberInfo::*>(&field)) {
      if (const auto stored = reader->Number(name)) member->** number = static_cast<int32_t>(*stored);
    } else if (const auto stored = reader->Text(name); stored && !stored->IsEmpty()) {
      member->*std::get<CStringW TMemberInfo::*>(field) = *stored;
    }
  }
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::WriteMemberValues(CStringW accountId, TMemberInfo* member) try {
  const auto key = AccountKey(accountId);
  if (!key) return false;
  CAccountKeyWriter account(*key);
  for (const auto& [name, field] : kStoredValues) {
    if (const auto* number = std::get_if<int32_t TMemberInfo::*>(&field)) {
      account.Number(name, static_cast<DWORD>(member->**number));
    } else {
      account.Text(name, member->*std::get<CStringW TMemberInfo::*>(field));
    }
  }
  return account.AllTaken();
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::ParseMemberInfo(CStringW accountId, TMemberInfo* member) try {
  const auto key = AccountKey(accountId);
  const auto reader = key ? CAccountKeyReader::Open(*key) : std::nullopt;
  if (!reader) return false;
  // Until the member centre has answered there is nothing to show, which is no failure.
  const auto answer = CJsonView::Parse(WideToUtf8(reader->Text(L"memberInfo").value_or(CStringW())));
  if (!answer || (*answer)["code"].IsNull() || (*answer)["data"].IsNull()) return true;

  const CJsonView data = (*answer)["data"];
  ReadMemberAnswerValues(*this, data, *member);
  member->centerTarget = TextOf(data["centerTarget"]);
  member->activityTitle = TextOf(data["activityTitle"]);
  member->equityTitle = TextOf(data["equityTitle"]);
  member->centerImg = TextOf(data["centerImg"]);
  member->activityMore = TextOf(data["activityMore"]);
  member->equityMore = TextOf(data["equityMore"]);
  ReadMemberAnswerLists(*this, data, *member);
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::ParseMemberUnLoginData(TMemberUnLoginData* unLogin) try {
  const auto reader = CAccountKeyReader::Open(kAccountInfoKey);
  if (!reader) return false;
  const auto answer = CJsonView::Parse(WideToUtf8(reader->Text(L"memberUnLoginData").value_or(CStringW())));
  if (!answer || (*answer)["code"].IsNull() || (*answer)["data"].IsNull()) return false;

  const CJsonView data = (*answer)["data"];
  const std::pair<const char*, CStringW TMemberUnLoginData::*> texts[] = {
      {"headerImg", &TMemberUnLoginData::headerImg},
      {"headerImgTarget", &TMemberUnLoginData::headerImgTarget},
      {"footerImg", &TMemberUnLoginData::footerImg},
      {"footerImgTarget", &TMemberUnLoginData::footerImgTarget},
  };
  for (const auto& [name, field] : texts) {
    if (const auto text = data[name].AsWideText()) unLogin->*field = *text;
  }
  for (const CJsonView& body : data["bodyImgs"].Elements()) {
    if (!body.IsObject()) continue;
    unLogin->bodyImgs.push_back(
        {.image = FetchMemberPicture(*this, TextOf(body["bodyImg"])), .target = TextOf(body["bodyImgTarget"])});
  }
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}
