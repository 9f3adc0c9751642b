// Accounts that need no typing: the user's Windows account when it is an e-mail address, else one that the
// device-and-account service generates for this device.

#include <iterator>
#include <string>

#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "biz/AccountService.h"
#include "biz/Accounts.h"
#include "biz/DriverManager.h"
#include "biz/ServiceCall.h"

namespace {

constexpr TAccountService kLogin{"DeviceIdLogin2", L"/api/oid/v2/login"};
constexpr TAccountService kFindUserByEmail{"DeviceIdCheck", L"/api/oid/v1/findUserByEmail"};
constexpr TAccountService kAutoAccount{"GenDeviceId2", L"/api/oid/v2/getAutoAccount"};
constexpr TAccountService kOneCodeBySerial{"GetOneCodeBySN", L"/api/oid/v1/GetOneCodeBySN"};

constexpr wchar_t kWelcomePageKey[] = L"Software\\Ostrel\\Tidewatch\\WelcomePage";
constexpr int32_t kUnknownWhichCode = 2;

// The channel that a login names: the realm, ":welcome", then the caller. The welcome page's own
// sign-in says ":welcome" twice; the service counts it so.
std::string ChannelId(int32_t source) {
  static constexpr const char* kSources[] = {":welcome", ":service", ":tdw"};
  std::string channel = AssistantRealm() + ":welcome";
  if (source >= 0 && source < static_cast<int32_t>(std::size(kSources))) channel += kSources[source];
  return channel;
}

// Who the answer names: the account, and its password when it comes as a text.
bool ReadAccount(const CJsonView& answer, TLoginResult& result) {
  const auto account = answer["data"]["account"].WideText();
  if (answer["err_code"].Int() != 0 || !account) return false;
  result.account = *account;
  if (const auto password = answer["data"]["password"].WideText()) {
    result.password = *password;
  } else {
    LOG_INFO(L"password 非字符串");
  }
  return true;
}

}  // namespace

bool CDriverManager::DeviceIdLogin2(const char* accessToken, CStringW email, TLoginResult* result, int32_t source) try {
  result->account = email;
  Json::Value fields = DeviceFields();
  fields["email"] = WideToUtf8(email);
  fields["channelId"] = ChannelId(source);
  fields["source"] = source;
  const CJsonView answer = CallAccountService(kLogin, WithEncryptedCopy(accessToken, std::move(fields)));

  const CJsonView oid = answer["oid_data"];
  if (answer["err_code"].Int() != 0 || oid["status"].Text() != "1" || !oid["data"].IsObject()) return false;
  // The outer "data", beside "oid_data".
  const CJsonView data = answer["data"];
  if (const auto password = data["password"].WideText()) result->password = *password;
  result->which_code = data["which_code"].Int().value_or(kUnknownWhichCode);
  if (const auto message = oid["message"].WideText()) result->message = *message;
  if (const auto token = oid["data"]["loginToken"].WideText()) result->loginToken = *token;
  if (const auto id = oid["data"]["accountId"].Int64()) result->accountId = CStringW(std::to_wstring(*id));
  if (const auto ticket = oid["data"]["st"].WideText()) result->st = *ticket;
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::LoginWithWindowsAccount(const char* accessToken, TLoginResult* result, int32_t source) try {
  const CStringW email = GetWindowsAccountName();
  LOG_INFO(L"微软账号%s", email);
  if (!email.IsEmpty() && DeviceIdLogin2(accessToken, email, result, source)) return true;
  if (!GenDeviceId2(accessToken, result)) return false;
  return DeviceIdLogin2(accessToken, result->account, result, source);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::DeviceIdCheck(const char* accessToken, CStringW email, int32_t* absent) try {
  Json::Value body;
  body["access_token"] = OrEmpty(accessToken);
  body["email"] = WideToUtf8(email);

  const auto status = CallAccountService(kFindUserByEmail, body)["status"].Text();
  if (status != "0" && status != "1") return false;
  *absent = status == "0";
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::CheckWindowsAccount(const char* accessToken, int32_t* absent) try {
  const CStringW email = GetWindowsAccountName();
  if (!email.IsEmpty() && DeviceIdCheck(accessToken, email, absent)) return true;
  TLoginResult generated;
  if (!GenDeviceId2(accessToken, &generated)) return false;
  return DeviceIdCheck(accessToken, generated.account, absent);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

// The service answers the same account for this device each time.
bool CDriverManager::GenDeviceId2(const char* accessToken, TLoginResult* result) try {
  Json::Value fields = DeviceFields();
  fields["deviceType"] = DeviceType();
  const CJsonView answer = CallAccountService(kAutoAccount, WithEncryptedCopy(accessToken, std::move(fields)));
  if (!ReadAccount(answer, *result)) return false;
  if (result->account.Find(L'@') < 0) result->account += L"@" + GetDeviceDomain();
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::GetOneCodeBySN(const char* accessToken, TLoginResult* result) try {
  const CStringW serial = GetSerialNumber();
  if (serial.IsEmpty()) return false;
  // The serial number stands in for the device id here.
  Json::Value body;
  body["access_token"] = OrEmpty(accessToken);
  body["deviceId"] = WideToUtf8(serial);
  return ReadAccount(CallAccountService(kOneCodeBySerial, body), *result);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

// The welcome page signs in only while it is shown, and only an account that exists. A check that failed
// altogether counts as one that found the account.
bool CDriverManager::WelcomePageLogin(const char* accessToken, TLoginResult* result) try {
  DWORD show = 0;
  if (!RegReadHkcuDword(kWelcomePageKey, L"Show", true, show) || show == 0) return false;
  int32_t absent = 0;
  CheckWindowsAccount(accessToken, &absent);
  if (absent != 0) return false;
  return LoginWithWindowsAccount(accessToken, result, 0);
} catch (...) {
  LogEscapedException(__func__);
  return false;
}
