#pragma once

#include <optional>
#include <string>

#include <json/value.h>

#include "Common/text/Json.h"

// The device-and-account service, whose requests share their address rule and identity fields.

struct TAccountService {
  const char* key;  // Of the configuration's record, which alone may move the service.
  const wchar_t* path;
};

// "deviceId", "mac", "mt", "channel" and "version": who is asking.
Json::Value DeviceFields();

// "D" for a machine without a system battery, "N" for one with a battery or when it cannot be told.
std::string DeviceType();

// The fields in the clear and again encrypted as "en_data", with "access_token", "cts_token" and "key_id".
// Nothing when they cannot be encrypted.
std::optional<Json::Value> WithEncryptedCopy(const char* accessToken, Json::Value fields);

// The service's JSON answer to the body; null when there is no body or no address, the exchange failed or
// the answer is not JSON.
CJsonView CallAccountService(const TAccountService& service, const std::optional<Json::Value>& body);
