// libcrypto's plain RC4 calls, which OpenSSL 3 keeps as deprecated, decrypt what the code under test sent.
#define OPENSSL_API_COMPAT 10101

#include "tests/support/Deployment.h"

#include <cstring>

#include <openssl/evp.h>
#include <openssl/rc4.h>

#include "Common/text/Json.h"
#include "tests/support/Sandbox.h"

Json::Value MakeSettings(const std::string& serviceHost) {
  Json::Value settings;
  settings["rc4Key"] = kTestRc4Key;
  settings["blowfishKey"] = kTestBlowfishKey;
  settings["deviceIdSalt"] = kTestSalt;
  settings["deviceDomain"] = kTestDeviceDomain;
  settings["assistantRealm"] = kTestRealm;
  settings["advertisingAccessCode"] = kTestAccessCode;
  if (serviceHost.empty()) return settings;

  for (const char* service :
       {"account", "advertising", "device", "linkPhone", "log", "member", "openApi", "privilege", "warranty"}) {
    settings["hosts"][service] = serviceHost;
  }
  return settings;
}

void InstallSettings(const Json::Value& settings, const CStringW& folder) {
  PutFile(folder + L"DeviceSurveyor.json", WriteJson(settings));
}

std::string DecryptField(std::string_view cipher) {
  // The services' Base64 is cut to twice the length of the bytes: "tQ" for one byte.
  if (cipher.empty()) return "";
  std::string padded(cipher);
  padded.append((4 - padded.size() % 4) % 4, '=');
  std::string bytes(padded.size(), '\0');
  const int decoded =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
  if (decoded < 0) return "<not Base64>";
  bytes.resize(static_cast<size_t>(decoded) - (padded.size() - 1 - padded.find_last_not_of('=')));

  RC4_KEY key;
  RC4_set_key(&key, static_cast<int>(std::strlen(kTestRc4Key)), reinterpret_cast<const unsigned char*>(kTestRc4Key));
  std::string plain(bytes.size(), '\0');
  RC4(&key, bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
      reinterpret_cast<unsigned char*>(plain.data()));
  return plain;
}
