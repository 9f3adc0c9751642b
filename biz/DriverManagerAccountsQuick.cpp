// The quick-account details of this device, which the suite's other programs read from the registry.

#include "Common/identity/CtsToken.h"
#include "Common/identity/DeviceRecord.h"
#include "Common/suite/HostServices.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "biz/AccountService.h"
#include "biz/DriverManager.h"
#include "biz/ServiceCall.h"

namespace {

constexpr wchar_t kQuickAccountKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\QuickAccInfo\\";

void KeepQuickAccount(const CJsonView& data) {
  if (const auto name = data["user_name"].WideText()) {
    RegWriteValue(kQuickAccountKey, L"uname", *name, true, HKEY_CURRENT_USER);
  }
  if (const auto uid = data["uid"].WideText()) RegWriteValue(kQuickAccountKey, L"uid", *uid, true, HKEY_CURRENT_USER);
  if (const auto type = data["user_type"].Int()) {
    RegWriteHkcuDword(kQuickAccountKey, L"utype", true, static_cast<DWORD>(*type));
  }
}

}  // namespace

// True whenever the service answered, whatever it said.
bool CDriverManager::GetQuickAccInfo(const char* accessToken) {
  bool answered = false;
  try {
    IHostServices* const host = g_pHostServices.load();
    const std::string token = OrEmpty(!accessToken && host ? host->GetAccessToken() : accessToken);
    const TServiceAddress address =
        ResolveConfigAddress("GetQuickAccInfo", BuiltInAddress("account", L"/api/v5/micro/id/g", TApiInfo::kPost),
                             ERecordUse::kNonEmptyUrlOnly);
    const auto data = EncryptRecord(R"({"device_type":")" + DeviceType() + R"("})");
    if (!data) return false;

    Json::Value body;
    body["access_token"] = token;
    body["cts_token"] = WideToUtf8(MakeCtsToken());
    body["key_id"] = kKeyId;
    body["en_basedata"] = WideToUtf8(BuildEncryptedBaseData("", ""));
    body["en_data"] = *data;
    const auto answer = SendForAnswer(MakeJsonRequest(address, body));
    answered = answer.has_value();
    if (answered) KeepQuickAccount(CJsonView::ParseOrNull(*answer)["data"]);
  } catch (...) {
    LOG_INFO(L"crash...");
  }
  return answered;
}
