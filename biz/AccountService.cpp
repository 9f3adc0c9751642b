#include "biz/AccountService.h"

#include <windows.h>

#include "Common/identity/CtsToken.h"
#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/text/Convert.h"
#include "biz/ServiceCall.h"

Json::Value DeviceFields() {
  Json::Value fields;
  fields["deviceId"] = WideToUtf8(GetDeviceId());
  fields["mac"] = WideToUtf8(FirstAdapterMac());
  fields["mt"] = WideToUtf8(GetMachineType());
  fields["channel"] = WideToUtf8(GetChannel());
  fields["version"] = WideToUtf8(GetClientVersion());
  return fields;
}

std::string DeviceType() {
  SYSTEM_POWER_STATUS power = {};
  return GetSystemPowerStatus(&power) && power.BatteryFlag == BATTERY_FLAG_NO_BATTERY ? "D" : "N";
}

std::optional<Json::Value> WithEncryptedCopy(const char* accessToken, Json::Value fields) {
  const auto encrypted = EncryptRecord(WriteJson(fields));
  if (!encrypted) return std::nullopt;
  fields["access_token"] = OrEmpty(accessToken);
  fields["cts_token"] = WideToUtf8(MakeCtsToken());
  fields["key_id"] = kKeyId;
  fields["en_data"] = *encrypted;
  return fields;
}

CJsonView CallAccountService(const TAccountService& service, const std::optional<Json::Value>& body) {
  if (!body) return {};
  const TServiceAddress address =
      ResolveConfigAddress(service.key, BuiltInAddress("account", service.path, TApiInfo::kPost));
  return SendForJson(MakeJsonRequest(address, *body)).value_or(CJsonView());
}
