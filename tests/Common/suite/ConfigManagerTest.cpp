#include <gmock/gmock.h>

#include "Common/suite/ConfigManager.h"
#include "Common/suite/HostServices.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ShimModule.h"

namespace {

constexpr char kDocument[] = R"(<suite version="7">
  <Globle><API>{"Member.Info": {"Url": "/member", "Method": "get"}}</API>
  <Config>{"CheckDigitalCertify": "2", "shared": "from the configuration"}</Config></Globle>
  <Module name="memory"><Config>{"factor": "2"}</Config></Module>
</suite>)";

TEST(ConfigManager, ReadsPlainConfigXmlOnceAndServesItsValues) {
  PutFile(L"c:\\config.xml", kDocument);
  CConfigManager& manager = GetConfigManager();
  PutFile(L"c:\\config.xml", "");  // Not read again.

  EXPECT_EQ(&manager, &GetConfigManager());
  EXPECT_STREQ(manager.GetVersion(), "7");
  ASSERT_NE(manager.GetApi("Member.Info"), nullptr);
  EXPECT_EQ(manager.GetApi("Member.Info")->url, "/member");
  EXPECT_EQ(manager.GetApi("member.info"), nullptr);
  EXPECT_STREQ(manager.GetConfig("CheckDigitalCertify"), "2");
  EXPECT_STREQ(manager.GetConfig("absent"), "");
  EXPECT_STREQ(manager.GetModuleParam("memory", "factor"), "2");
  EXPECT_STREQ(manager.GetModuleConfig("memory"), R"({"factor": "2"})");
  EXPECT_STREQ(manager.GetModuleConfig("absent"), "");
  SetOverride(L"shared", L"from the override file");
  EXPECT_EQ(manager.GetParameter(L"shared"), L"from the override file");
  EXPECT_STREQ(GetPluginParameter("shared"), "from the configuration");
}

TEST(ConfigManager, AnswersNothingWithoutAConfiguration) {
  SetOverride(L"localconfig", L"1");  // Only the resource, which this program does not have.
  PutFile(L"c:\\config.xml", kDocument);
  CConfigManager& manager = GetConfigManager();
  EXPECT_STREQ(manager.GetVersion(), "");
  EXPECT_EQ(manager.GetApi("Member.Info"), nullptr);
  EXPECT_STREQ(manager.GetModuleParam("memory", "factor"), "");
  EXPECT_STREQ(manager.GetModuleConfig("memory"), "");
  EXPECT_STREQ(GetPluginParameter("shared"), "");
}

TEST(ConfigManager, TakesParametersFromTheHostBeforeAnythingElse) {
  PutFile(L"c:\\config.xml", kDocument);
  InstallShimModule(Json::Value(Json::objectValue));
  CFakeHostServices host;
  host.parameters["shared"] = "from the host";
  g_pHostServices = &host;
  EXPECT_STREQ(GetPluginParameter("shared"), "from the host");
  EXPECT_STREQ(GetPluginParameter("absent"), "");
  g_pHostServices = nullptr;
  EXPECT_STREQ(GetPluginParameter("shared"), "from the configuration");  // isTdw is not 0.
}

TEST(ConfigManager, TakesParametersFromAWrapperThatServesThem) {
  PutFile(L"c:\\config.xml", kDocument);
  Json::Value answers;
  answers["isTdw"] = 0;
  answers["parameters"]["shared"] = "from the wrapper";
  InstallShimModule(answers);
  EXPECT_STREQ(GetPluginParameter("shared"), "from the wrapper");
  EXPECT_STREQ(GetPluginParameter("CheckDigitalCertify"), "");
}

}  // namespace
