// This program holds the resources of the suite's host executable.

#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <openssl/blowfish.h>

#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/ConfigManager.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"

namespace {

constexpr char kPlainDocument[] = R"(<plain version="from config.xml"/>)";
constexpr char kEncryptedDocument[] = R"(<encrypted version="from cfg.dll"/>)";

// As the suite writes cfg.dll: libcrypto's Blowfish in ECB mode over zero-padded blocks, each of whose two
// words is stored little-endian.
std::string Encrypt(const std::string& text, const std::string& key = kTestBlowfishKey) {
  BF_KEY schedule;
  BF_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
  std::string bytes = text;
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  for (size_t block = 0; block < bytes.size(); block += 8) {
    BF_LONG words[2];
    std::memcpy(words, &bytes[block], 8);
    BF_encrypt(words, &schedule);
    std::memcpy(&bytes[block], words, 8);
  }
  return bytes;
}

CStringW EncryptedFile() { return GetProgramDataFolder() + L"cfg.dll"; }

TEST(ConfigSource, IsTheResourceWhenThereIsNoFile) {
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
  EXPECT_STREQ(GetConfigManager().GetConfig("source"), "resource");
}

TEST(ConfigSource, IsConfigXmlBeforeCfgDllAndTheResource) {
  InstallSettings();
  PutFile(EncryptedFile(), Encrypt(kEncryptedDocument));
  PutFile(L"c:\\config.xml", kPlainDocument);
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from config.xml");
}

TEST(ConfigSource, IsCfgDllDecryptedWithTheDeploymentsKeyBeforeTheResource) {
  InstallSettings();
  PutFile(EncryptedFile(), Encrypt(kEncryptedDocument));
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from cfg.dll");
  EXPECT_TRUE(Exists(EncryptedFile()));
}

TEST(ConfigSource, IsTheResourceAloneWhenTheOverrideFileSaysSo) {
  InstallSettings();
  PutFile(EncryptedFile(), Encrypt(kEncryptedDocument));
  PutFile(L"c:\\config.xml", kPlainDocument);
  SetOverride(L"localconfig", L"1");
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
}

TEST(ConfigSource, IsTheResourceWhenConfigXmlIsNoDocument) {
  PutFile(L"c:\\config.xml", "<plain/>");
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
}

// Without the deployment's key a sound file cannot be told from a damaged one, so it stays.
TEST(ConfigSource, SkipsAndKeepsCfgDllWithoutAKey) {
  PutFile(EncryptedFile(), Encrypt(kEncryptedDocument));
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
  EXPECT_TRUE(Exists(EncryptedFile()));
}

class DamagedCfgDll : public testing::TestWithParam<std::string> {};

TEST_P(DamagedCfgDll, IsDeletedAndTheResourceRead) {
  InstallSettings();
  PutFile(EncryptedFile(), GetParam());
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
  EXPECT_FALSE(Exists(EncryptedFile()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedCfgDll,
                         testing::Values(Encrypt("not a configuration document"),
                                         Encrypt(kEncryptedDocument, "another key"), std::string()));

}  // namespace
