#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Common/system/DeploymentSettings.h"
#include "Common/text/Json.h"
#include "tests/support/Deployment.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::Optional;
using testing::UnorderedElementsAre;

constexpr char kThumbprint[] = "0123456789abcdef0123456789ABCDEF01234567";

TEST(DeploymentSettings, ReadsEverySettingBesideTheModule) {
  Json::Value settings = MakeSettings("127.0.0.1:8443");
  settings["hosts"]["log"] = "logs.example";
  settings["thumbprints"].append(kThumbprint);
  settings["biosCodes"]["M1ABC12DE"] = "Desk One";
  settings["biosCodes"]["M2ABC12DE"] = "Desk Two";
  // Written as Notepad writes it.
  PutFile(GetExeFolder() + kDeploymentSettingsFile, "\xEF\xBB\xBF" + WriteJson(settings));

  EXPECT_THAT(GetRc4Key(), Optional(std::string(kTestRc4Key)));
  EXPECT_THAT(GetBlowfishKey(), Optional(std::string(kTestBlowfishKey)));
  EXPECT_THAT(GetDeviceIdSalt(), Optional(std::string(kTestSalt)));
  EXPECT_THAT(GetDefaultDeviceDomain(), Optional(std::string(kTestDeviceDomain)));
  EXPECT_THAT(GetAssistantRealm(), Optional(std::string(kTestRealm)));
  EXPECT_THAT(GetAdvertisingAccessCode(), Optional(std::string(kTestAccessCode)));
  EXPECT_THAT(GetServiceHost("warranty"), Optional(std::string("127.0.0.1:8443")));
  EXPECT_THAT(GetServiceHost("log"), Optional(std::string("logs.example")));
  EXPECT_THAT(GetTrustedThumbprints(), Optional(ElementsAre(kThumbprint)));
  EXPECT_THAT(GetBiosCodes(),
              Optional(UnorderedElementsAre(
                  AllOf(Field(&TBiosCode::biosCode, "M1ABC12DE"), Field(&TBiosCode::model, "Desk One")),
                  AllOf(Field(&TBiosCode::biosCode, "M2ABC12DE"), Field(&TBiosCode::model, "Desk Two")))));
  EXPECT_THAT(ReadLog(), IsEmpty());
}

TEST(DeploymentSettings, TheDocumentedExampleHoldsEverySettingInItsForm) {
  PutFile(GetExeFolder() + kDeploymentSettingsFile, GetFile(SourcePath(L"docs\\DeviceSurveyor.example.json")));
  EXPECT_TRUE(GetRc4Key() && GetBlowfishKey() && GetDeviceIdSalt() && GetDefaultDeviceDomain() && GetAssistantRealm() &&
              GetAdvertisingAccessCode() && GetTrustedThumbprints() && GetBiosCodes());
  for (const char* service :
       {"account", "advertising", "device", "linkPhone", "log", "member", "openApi", "privilege", "warranty"}) {
    EXPECT_TRUE(GetServiceHost(service)) << service;
  }
  EXPECT_THAT(ReadLog(), IsEmpty());
}

TEST(DeploymentSettings, NamesEachMalformedSettingOnceAndNeverItsValue) {
  Json::Value settings;
  settings["rc4Key"] = "00112233-4455-6677-8899-AABBCCDDEEFF";  // Without its braces.
  settings["blowfishKey"] = "FFEEDDCC-BBAA-9988-7766-55443322110";
  settings["deviceIdSalt"] = "0123456789ABCDEF0123456789abcdef";
  settings["deviceDomain"] = "devices.example/evil";
  settings["assistantRealm"] = 12;
  settings["advertisingAccessCode"] = "short==";
  settings["hosts"]["account"] = "account.example:0";
  settings["hosts"]["member"] = "member.example/path?q=";
  settings["hosts"]["device"] = "";
  settings["thumbprints"].append(kThumbprint);
  settings["thumbprints"].append("not hex");
  settings["biosCodes"]["TOO-SHORT"] = "";
  InstallSettings(settings);

  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(GetRc4Key(), std::nullopt);
    EXPECT_EQ(GetBlowfishKey(), std::nullopt);
    EXPECT_EQ(GetDeviceIdSalt(), std::nullopt);
    EXPECT_EQ(GetDefaultDeviceDomain(), std::nullopt);
    EXPECT_EQ(GetAssistantRealm(), std::nullopt);
    EXPECT_EQ(GetAdvertisingAccessCode(), std::nullopt);
    for (const char* service : {"account", "member", "device", "warranty"}) {
      EXPECT_EQ(GetServiceHost(service), std::nullopt) << service;
    }
    EXPECT_EQ(GetTrustedThumbprints(), std::nullopt);
    EXPECT_EQ(GetBiosCodes(), std::nullopt);
  }

  std::vector<std::string> named;
  for (const std::string& line : ReadLog()) {
    EXPECT_THAT(line, AllOf(HasSubstr("[ERR] The setting "), HasSubstr("C:\\TideWatch\\DeviceSurveyor.json"),
                            Not(HasSubstr("example")), Not(HasSubstr("0123")), Not(HasSubstr("short"))));
    named.push_back(line.substr(line.find("setting ") + 8, line.find(" is missing") - line.find("setting ") - 8));
  }
  EXPECT_THAT(named, UnorderedElementsAre("rc4Key", "blowfishKey", "deviceIdSalt", "deviceDomain", "assistantRealm",
                                          "advertisingAccessCode", "hosts.account", "hosts.member", "hosts.device",
                                          "hosts.warranty", "thumbprints", "biosCodes"));
}

TEST(DeploymentSettings, WithoutTheFileEveryThreadGetsNothingAndOneLineIsLogged) {
  std::vector<std::jthread> threads;
  for (int count = 0; count < 8; ++count) {
    threads.emplace_back([] { EXPECT_EQ(GetServiceHost("warranty"), std::nullopt); });
  }
  threads.clear();
  EXPECT_EQ(GetDeviceIdSalt(), std::nullopt);
  EXPECT_THAT(ReadLog(), ElementsAre(HasSubstr("The setting hosts.warranty is missing"),
                                     HasSubstr("The setting deviceIdSalt is missing")));
}

TEST(DeploymentSettings, AFileThatIsNotAnObjectGivesNothing) {
  PutFile(GetExeFolder() + kDeploymentSettingsFile, R"(["rc4Key", "{00112233-4455-6677-8899-AABBCCDDEEFF}"])");
  EXPECT_EQ(GetRc4Key(), std::nullopt);
  EXPECT_THAT(ReadLog(), ElementsAre(HasSubstr("DeviceSurveyor.json is not a JSON object"),
                                     HasSubstr("The setting rc4Key is missing")));
}

}  // namespace
