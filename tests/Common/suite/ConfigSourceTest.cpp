// This program holds a configuration resource, as the suite's host executable does.

#include <gmock/gmock.h>

#include "Common/suite/ConfigManager.h"
#include "tests/support/Sandbox.h"

namespace {

constexpr char kPlainDocument[] = R"(<plain version="from config.xml"/>)";

TEST(ConfigSource, IsTheResourceWhenThereIsNoFile) {
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
  EXPECT_STREQ(GetConfigManager().GetConfig("source"), "resource");
}

TEST(ConfigSource, IsConfigXmlBeforeTheResource) {
  PutFile(L"c:\\config.xml", kPlainDocument);
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from config.xml");
}

TEST(ConfigSource, IsTheResourceAloneWhenTheOverrideFileSaysSo) {
  PutFile(L"c:\\config.xml", kPlainDocument);
  SetOverride(L"localconfig", L"1");
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
}

TEST(ConfigSource, IsTheResourceWhenConfigXmlIsNoDocument) {
  PutFile(L"c:\\config.xml", "<plain/>");
  EXPECT_STREQ(GetConfigManager().GetVersion(), "from the resource");
}

}  // namespace
