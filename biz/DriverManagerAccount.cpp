#include "Common/suite/HostServices.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/Account.h"
#include "biz/AccountRegistry.h"
#include "biz/DriverManager.h"
#include "biz/PictureCache.h"
#include "biz/ServiceCall.h"

namespace {

// A download that leaves an empty file is tried once more.
constexpr int kHeadImageAttempts = 2;

}  // namespace

std::optional<CStringW> AccountKey(const CStringW& accountId) {
  if (accountId.IsEmpty() || accountId.Contains(L"\\")) return std::nullopt;
  return CStringW(kAccountInfoKey) + L"\\" + accountId;
}

std::optional<CAccountKeyReader> CAccountKeyReader::Open(const CStringW& key) {
  CAccountKeyReader reader;
  if (reader.m_key.TryOpen(HKEY_CURRENT_USER, key.GetString(), KEY_READ | KEY_WOW64_64KEY) != ERROR_SUCCESS) {
    LOG_INFO(L"读取注册表信息失败--path: %s", key);
    return std::nullopt;
  }
  return reader;
}

std::optional<CStringW> CAccountKeyReader::Text(const wchar_t* name) const {
  std::wstring text;
  if (m_key.ReadString(name, text) != ERROR_SUCCESS) return std::nullopt;
  return CStringW(text);
}

std::optional<DWORD> CAccountKeyReader::Number(const wchar_t* name) const {
  DWORD number = 0;
  DWORD size = sizeof(number);
  if (RegGetValueW(m_key.Get(), nullptr, name, RRF_RT_REG_DWORD, nullptr, &number, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return number;
}

void CAccountKeyWriter::Text(const wchar_t* name, const CStringW& text) {
  m_allTaken = RegWriteValue(m_key, name, text, true, HKEY_CURRENT_USER) && m_allTaken;
}

void CAccountKeyWriter::Number(const wchar_t* name, DWORD number) {
  m_allTaken = RegWriteHkcuDword(m_key, name, true, number) && m_allTaken;
}

std::optional<CStringW> DownloadHeadImage(const CStringW& url) {
  const CStringW path = FetchPicture(GetDataFolder() + L"headimg\\", url, EPictureName::kHashed, kHeadImageAttempts);
  return path.IsEmpty() ? std::nullopt : std::optional(path);
}

bool CDriverManager::ReadAccountInfo(CStringW accountId, TAccountInfo* account) try {
  const auto key = AccountKey(accountId);
  const auto reader = key ? CAccountKeyReader::Open(*key) : std::nullopt;
  if (!reader) return false;

  if (const auto activity = reader->Number(L"activity")) account->activity = FormatText(L"%d", *activity);
  if (const auto goldCoin = reader->Number(L"goldCoin")) account->goldCoin = FormatText(L"%d", *goldCoin);
  // An empty text keeps what the caller had.
  const std::pair<const wchar_t*, CStringW TAccountInfo::*> texts[] = {
      {L"nickname", &TAccountInfo::nickname},       {L"loginName", &TAccountInfo::loginName},
      {L"headimgpath", &TAccountInfo::headimgpath}, {L"userid", &TAccountInfo::userid},
      {L"headimgurl", &TAccountInfo::headimgurl},
  };
  for (const auto& [name, field] : texts) {
    const auto text = reader->Text(name);
    if (text && !text->IsEmpty()) account->*field = *text;
  }
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

int32_t CDriverManager::SaveAccountInfo(std::string answer) try {
  const auto root = CJsonView::Parse(answer);
  if (!root || (*root)["data"].IsNull()) return 1;
  const CJsonView user = (*root)["data"]["user"];
  const auto openid = user["openid"].WideText();
  const auto key = openid ? AccountKey(*openid) : std::nullopt;
  if (!key) return 1;

  CAccountKeyWriter account(*key);
  account.Text(L"userid", *openid);
  if (const auto activity = user["activity"].Int()) account.Number(L"activity", static_cast<DWORD>(*activity));
  if (const auto goldCoin = user["goldCoin"].Int()) account.Number(L"goldCoin", static_cast<DWORD>(*goldCoin));
  if (const auto headimgurl = user["headimgurl"].WideText()) {
    account.Text(L"headimgurl", *headimgurl);
    LOG_INFO(L"开始下载头像图片");
    if (const auto path = DownloadHeadImage(*headimgurl)) account.Text(L"headimgpath", *path);
  }
  if (const auto loginName = user["loginName"].WideText()) account.Text(L"loginname", *loginName);
  if (const auto nickname = user["nickname"].WideText()) account.Text(L"nickname", *nickname);
  return account.AllTaken() ? 0 : 1;
} catch (...) {
  LogEscapedException(__func__);
  return 1;
}

bool CDriverManager::GetLinkPhone(CStringW loginName) try {
  if (!g_pHostServices.load()) return false;
  const TServiceAddress address =
      ResolveAddress("LinkPhone", BuiltInAddress("linkPhone", L"/v3/a/u/phone/user/stat", TApiInfo::kGet));
  if (!address.IsKnown()) return false;
  std::string answer;
  if (!HttpGet(answer, address.url + L"?loginName=" + EscapeAppendedValue(loginName))) return false;
  return CJsonView::ParseOrNull(answer)["data"]["linkPhone"].AsBool().value_or(false);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}
