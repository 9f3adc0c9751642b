#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

#include "Common/system/ModulePath.h"

// Made-up deployment settings.
inline constexpr char kTestRc4Key[] = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
inline constexpr char kTestBlowfishKey[] = "FFEEDDCC-BBAA-9988-7766-554433221100";
inline constexpr char kTestSalt[] = "0123456789abcdef0123456789abcdef";
inline constexpr char kTestDeviceDomain[] = "Devices.Example";
inline constexpr char kTestRealm[] = "assistant.example";
inline constexpr char kTestAccessCode[] = "VGVzdCBhY2Nlc3MgY29kZSwgbm90IHJlYWwhIQ==";

// All of the above and, when one is given, the same host for every service.
Json::Value MakeSettings(const std::string& serviceHost = {});

// Writes DeviceSurveyor.json. The code linked into a test reads it beside the test, the DLL beside itself.
void InstallSettings(const Json::Value& settings = MakeSettings(), const CStringW& folder = GetExeFolder());

// The plain text of an identity field, decrypted with libcrypto under the test deployment's key.
std::string DecryptField(std::string_view cipher);
