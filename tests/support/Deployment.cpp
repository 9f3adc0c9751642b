#include "tests/support/Deployment.h"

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
