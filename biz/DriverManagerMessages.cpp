#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "Common/crypto/Rc4.h"
#include "Common/identity/CtsToken.h"
#include "Common/identity/DeviceRecord.h"
#include "Common/suite/ConfigManager.h"
#include "Common/suite/ConfigValue.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/DriverManager.h"
#include "biz/Messages.h"
#include "biz/PictureCache.h"
#include "biz/ServiceCall.h"

namespace {

// The message centre, level and score live on the device service. Their bodies are laid out member by
// member as the service has always received them; each %s takes the next text.
constexpr char kPushMsgFormat[] =
    R"({"level":3,"business_type":"%s","access_token":"%s","cts_token":"%s","key_id":"1","en_data":"%s"})";
constexpr char kReportLevelFormat[] =
    R"({"level":%s,"spec":1,"business_type":"%s","access_token":"%s","cts_token":"%s","key_id":"1","en_data":"%s"})";
constexpr char kCalcScoreFormat[] =
    R"({"access_token":"%s","cts_token":"%s","key_id":"1","en_basedata":"%s","en_data":"%s"})";

// The weekly report that the message centre sends is shown as the homepage-protection card, in top-speed
// mode too.
constexpr wchar_t kWeeklyReportTitle[] = L"健康周报";
constexpr int32_t kHomepageProtectionCatalog = 20;
constexpr int32_t kCatalogWithoutIcon = 1;

// The format with each %s replaced by the next text, escaped so that it stays one JSON text whatever it holds.
std::string FillFormat(std::string_view format, std::initializer_list<std::string_view> texts) {
  std::string body;
  const std::string_view* text = texts.begin();
  for (size_t at = 0; at < format.size(); ++at) {
    if (format.substr(at, 2) == "%s" && text != texts.end()) {
      body += EscapeJson(*text++);
      ++at;
    } else {
      body += format[at];
    }
  }
  return body;
}

// An override-file setting wins, then the URL of the service's record, then the built-in address. The method
// is always POST.
TServiceAddress DeviceServiceAddress(const char* key, const wchar_t* path, bool hostRecord) {
  TServiceAddress address = BuiltInAddress("device", path, TApiInfo::kPost);
  const TApiInfo* const record = hostRecord ? FindServiceRecord(key) : GetConfigManager().GetApi(key);
  if (record && !record->url.empty()) address.url = AnsiToWide(record->url);
  const CStringW overridden = GetConfigValue(AnsiToWide(key), CStringW());
  if (!overridden.IsEmpty()) address.url = overridden;
  return address;
}

bool PostBody(const TServiceAddress& address, const std::string& body, std::string& answer) {
  if (!address.IsKnown()) return false;
  return HttpGetOrPost(address.url, kJsonContentType, nullptr, body, answer, false);
}

std::string CtsToken() { return WideToAnsi(MakeCtsToken()); }

std::string BaseData(const char* accountId, const char* userName) {
  return WideToAnsi(BuildEncryptedBaseData(OrEmpty(accountId), OrEmpty(userName)));
}

// Device services report success as an "err_code" that is the integer 0.
bool IsSuccess(const std::optional<CJsonView>& answer) { return answer && (*answer)["err_code"].Int() == 0; }

void LogAnswer(const std::string& answer) { LOG_INFO(L"check %s", AnsiToWide(answer)); }

CStringW TextOr(const CJsonView& value, const CStringW& fallback) { return value.WideText().value_or(fallback); }

// The icon's local copy, fetched unless an earlier message brought it. Empty when it cannot be had.
CStringW FetchIcon(const std::string& url) {
  LOG_INFO(L"开始下载头像图片");
  return FetchPicture(GetDataFolder() + L"icon\\", Utf8ToWide(url), EPictureName::kHashed);
}

std::unique_ptr<TMessageInfo> ReadMessage(const CJsonView& message) {
  auto entry = std::make_unique<TMessageInfo>();
  entry->catalog = message["catalog"].Int().value_or(0);
  if (entry->catalog != kCatalogWithoutIcon) {
    const auto iconUrl = message["icon_url"].Text();
    if (!iconUrl) return nullptr;
    entry->iconPath = FetchIcon(*iconUrl);
    if (entry->iconPath.IsEmpty()) return nullptr;
  }
  entry->title = TextOr(message["title"], {});
  entry->description = TextOr(message["description"], {});
  entry->buttonText = TextOr(message["button_txt"], {});
  entry->timestamp = TextOr(message["timestamp"], {});
  const CJsonView action = message["action"];
  entry->target = TextOr(action["target"], {});
  entry->note = TextOr(action["note"], {});
  entry->actionType = action["type"].Int().value_or(0);

  if (entry->title == kWeeklyReportTitle) {
    entry->title = L"主页防护";
    entry->iconPath = L"images\\browserpro.svg";
    entry->actionType = 0;
    entry->target.Empty();
    entry->buttonText = L"立即开启";
    entry->description = L"防止主页被恶意篡改";
    entry->catalog = kHomepageProtectionCatalog;
  }
  return entry;
}

}  // namespace

bool CDriverManager::PushMsg(const char* accessToken, const char* businessType, const char* accountId,
                             const char* userName, std::string* answer) try {
  const TServiceAddress address = DeviceServiceAddress("PushMsg", L"/api/v2/messagecenter/message", true);
  const std::string body = FillFormat(
      kPushMsgFormat, {OrEmpty(businessType), OrEmpty(accessToken), CtsToken(), BaseData(accountId, userName)});
  return PostBody(address, body, *answer);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::ReportLevel(int32_t level, const char* accessToken, const char* businessType,
                                 const char* accountId, const char* userName, std::string*) try {
  const TServiceAddress address = DeviceServiceAddress("ReportLevel", L"/api/v2/function/evaluation", false);
  const std::string body = FillFormat(
      kReportLevelFormat,
      {std::to_string(level), OrEmpty(businessType), OrEmpty(accessToken), CtsToken(), BaseData(accountId, userName)});
  std::string answer;
  if (!PostBody(address, body, answer)) return false;
  LogAnswer(answer);
  return IsSuccess(CJsonView::Parse(answer));
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::GetMessageList(std::vector<TMessageInfo*>* messages, const char* accessToken,
                                    const char* businessType, const char* accountId, const char* userName,
                                    std::string* answer) try {
  if (!PushMsg(accessToken, businessType, accountId, userName, answer)) return false;
  LogAnswer(*answer);

  const auto root = CJsonView::Parse(*answer);
  // Here a missing "err_code" counts as success.
  if (!root || (*root)["err_code"].AsInt().value_or(0) != 0) return true;
  for (const CJsonView& element : (*root)["data"].Elements()) {
    if (element["message_type"].Int() != TMessageInfo::kMessageCentre) continue;
    const CJsonView message = element["message"];
    if (message.IsNull()) continue;
    if (auto entry = ReadMessage(message)) {
      // The slot is made first, so that the entry is never unowned.
      messages->push_back(nullptr);
      messages->back() = entry.release();
    }
  }
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::CalcScore(TScoreMetrics* metrics, const char* accessToken, const char* accountId,
                               const char* userName, std::string* answer) try {
  const TServiceAddress address = DeviceServiceAddress("CalcScore", L"/api/v2/mdb/evaluations/metadata", false);
  char commonData[kRecordCipherSize] = {};
  if (!BuildCommonData(*metrics, commonData, sizeof(commonData))) return false;
  const std::string body =
      FillFormat(kCalcScoreFormat, {OrEmpty(accessToken), CtsToken(), BaseData(accountId, userName), commonData});
  if (!PostBody(address, body, *answer)) return false;
  LogAnswer(*answer);

  const auto root = CJsonView::Parse(*answer);
  if (!IsSuccess(root)) return false;
  const CJsonView data = (*root)["data"];
  if (const auto result = data["result"].WideText()) metrics->result = *result;
  if (const auto score = data["score"].Int()) metrics->score = *score;
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool BuildCommonData(const TScoreMetrics& metrics, char* buffer, size_t size) {
  Json::Value common;
  common["memory"] = metrics.memory;
  common["lsc_cpu"] = metrics.lsc_cpu;
  common["lsc_disk"] = metrics.lsc_disk;
  common["drive"] = metrics.drive;
  common["network"] = metrics.network;
  common["software"] = metrics.software;
  common["safe_service"] = metrics.safe_service;
  common["safe_driver"] = metrics.safe_driver;
  common["safe_file"] = metrics.safe_file;
  common["safe_bind"] = metrics.safe_bind;
  common["safe_autoProtec"] = metrics.safe_autoProtec;
  common["garbage"] = metrics.garbage;
  common["boot"] = metrics.boot;
  const std::string text = WriteJson(common);
  LOG_INFO(L"szCommonData %s", AnsiToWide(text));
  return Rc4Base64Encrypt(text, buffer, size) != 0;
}
