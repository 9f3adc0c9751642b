// One daily usage record of the client for the maker's statistics service.

#include <string>

#include "Common/identity/CtsToken.h"
#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "asynchttp/async/LibThread.h"
#include "biz/DriverManager.h"
#include "biz/ServiceCall.h"

namespace {

constexpr wchar_t kLoginKey[] = L"SOFTWARE\\Ostrel\\Tidewatch";

std::string ReadLoginValue(const wchar_t* name) {
  CStringW text;
  RegReadString(kLoginKey, name, HKEY_CURRENT_USER, text);
  return WideToUtf8(text);
}

Json::Value DailyRecord() {
  CStringW osName;
  int bits = 0;
  GetOSNameAndBits(osName, bits);

  Json::Value record;
  record["uid"] = ReadLoginValue(L"loginuid");
  record["user_name"] = ReadLoginValue(L"loginname");
  record["sn"] = WideToUtf8(GetSerialNumber());
  record["mt"] = WideToUtf8(GetMachineType());
  record["os"] = WideToUtf8(osName);
  record["bit"] = static_cast<Json::UInt>(bits);
  record["client_version"] = WideToUtf8(GetClientVersion());
  record["channel"] = WideToUtf8(GetChannel());
  record["versionCode"] = WideToUtf8(ReadData32CfgValue(L"versionCode"));
  record["mac"] = WideToUtf8(FirstAdapterMac());
  record["ludpmac"] = WideToUtf8(GetLudpMac());
  return record;
}

// The report's outcome; every failure says why in one line.
bool SendDailyRecord(const std::string& source, const std::string& accessToken) {
  const Json::Value record = DailyRecord();
  const auto encrypted = EncryptWholeRecord(WriteJson(record));
  CStringW time;
  const CStringW ctsToken = GetCtsTokenAndTime(time);

  Json::Value body;
  body["access_token"] = accessToken;
  body["key_id"] = kKeyId;
  body["cts"] = WideToUtf8(time);
  body["cts_token"] = WideToUtf8(ctsToken);
  body["en_data"] = encrypted.value_or("");
  body["uid"] = record["uid"];
  body["source"] = source;

  const TServiceAddress address =
      ResolveAddress("TeuDailylivingUrl", BuiltInAddress("device", L"/api/v2/statistics/teu", TApiInfo::kPost),
                     ERecordUse::kNonEmptyUrlOnly);
  // The record may not go out in the clear, nor be left out.
  const auto answer = encrypted ? SendForAnswer(MakeJsonRequest(address, body)) : std::nullopt;
  if (!answer) {
    LOG_ERROR(L"上传服务器请求失败!!!");
    return false;
  }
  const auto root = CJsonView::Parse(*answer);
  if (!root) {
    LOG_ERROR(L"上传服务器上传失败：response返回值非json格式数据!!!");
    return false;
  }
  if ((*root)["err_msg"].Text() != "success") {
    LOG_ERROR(L"上传服务器上传失败!!!");
    return false;
  }
  return true;
}

}  // namespace

// Answers the outcome of the report that finished last, or true while one runs: the caller learns of a
// failure the next day. It is read before the new report starts, so that it is never this one's.
bool CDriverManager::AsyncReportTeuDailyLiving(const char* source, const char* accessToken) try {
  const bool previous = m_statisticsResult.load();
  // The call keeps copies of both texts, so the caller may free its own at once.
  tdwutil::StartAsyncCall(tdwutil::MakeAsyncMemFun(this, &CDriverManager::Thread_ReportTeuDailyLiving,
                                                   std::string(OrEmpty(source)), std::string(OrEmpty(accessToken))));
  return previous;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

void CDriverManager::Thread_ReportTeuDailyLiving(const std::string& source, const std::string& accessToken) {
  const CScopedLock lock(m_statisticsLock);
  m_statisticsResult = true;
  bool succeeded = false;
  try {
    succeeded = SendDailyRecord(source, accessToken);
  } catch (...) {
    LogEscapedException(__func__);
  }
  m_statisticsResult = succeeded;
}
