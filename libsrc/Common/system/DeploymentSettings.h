#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What differs from one deployment to the next: keys, salt, realms and the hosts of the web services. It is
// all in DeviceSurveyor.json beside the module that holds this code (docs/settings.md), read once, on first
// use, from any thread. Nothing here has a built-in value.
//
// A getter answers nothing when its setting is missing or malformed; the first time, it logs one error
// line that names the setting and never its value. The caller then does without: no request, no hash, no
// plain text in place of a cipher. Texts are UTF-8.

inline constexpr wchar_t kDeploymentSettingsFile[] = L"DeviceSurveyor.json";

std::optional<std::string> GetRc4Key();                 // A braced GUID, 38 characters.
std::optional<std::string> GetBlowfishKey();            // A GUID without braces, 36 characters.
std::optional<std::string> GetDeviceIdSalt();           // 32 lower-case hexadecimal digits.
std::optional<std::string> GetDefaultDeviceDomain();    // A domain name.
std::optional<std::string> GetAssistantRealm();         // A domain name.
std::optional<std::string> GetAdvertisingAccessCode();  // 40 characters of Base64.

// "host" or "host:port" of one service: "account", "advertising", "device", "linkPhone", "log", "member",
// "openApi", "privilege" or "warranty".
std::optional<std::string> GetServiceHost(std::string_view service);

// The SHA-1 thumbprints of the signing certificates that the deployment trusts, 40 hexadecimal digits each.
std::optional<std::vector<std::string>> GetTrustedThumbprints();

// The maker's desktop models that the firmware names better than the product record does.
struct TBiosCode {
  std::string biosCode;  // Nine characters, compared with the trimmed BIOS version.
  std::string model;
};
std::optional<std::vector<TBiosCode>> GetBiosCodes();
