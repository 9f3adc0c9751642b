#include <gmock/gmock.h>

#include "Common/suite/ConfigReader.h"
#include "Common/suite/ConfigXml.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Pair;
using testing::Pointee;

auto Api(const char* url, int method) {
  return Pointee(AllOf(Field(&TApiInfo::url, url), Field(&TApiInfo::method, method)));
}

std::unique_ptr<CConfigModel> Read(const std::string& text) {
  CConfigReader reader;
  return reader.Parse(text) ? reader.TakeModel() : nullptr;
}

std::string SuiteDocument() { return GetFile(SourcePath(L"tests/Common/suite/config/suite.xml")); }

TEST(ConfigDocument, BuildsTheServiceTableTheSettingsAndTheModules) {
  const auto model = Read(SuiteDocument());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->version, "3.2.1");
  EXPECT_EQ(model->urls, "unread urls");
  EXPECT_THAT(model->apis, ElementsAre(Pair("a.get", Api("https://base.example/get", TApiInfo::kGet)),
                                       Pair("b.upper", Api("https://base.example/upper", TApiInfo::kPost)),
                                       Pair("c.full", Api("https://full.example/x", TApiInfo::kPost)),
                                       Pair("d.fullText", Api("https://base.example/text", TApiInfo::kPost))));
  EXPECT_THAT(model->configValues, ElementsAre(Pair("empty", ""), Pair("greeting", "你好")));

  ASSERT_EQ(model->modules.size(), 4u);
  EXPECT_EQ(model->modules[0]->config, R"({"factor": "2", "regex": "first"})");
  EXPECT_EQ(model->modules[1]->name, "memory");
  EXPECT_EQ(model->modules[2]->name, "");
  EXPECT_STREQ(model->GetModuleParam("memory", "regex"), "first");
  EXPECT_STREQ(model->GetModuleParam("memory", "extra"), "x");
  EXPECT_STREQ(model->GetModuleParam("memory", "factor"), "2");
  EXPECT_STREQ(model->GetModuleParam("", "nameless"), "y");
  EXPECT_STREQ(model->GetModuleParam("Memory", "factor"), "");
  EXPECT_STREQ(model->GetModuleParam("broken", "factor"), "");
  EXPECT_STREQ(model->GetModuleParam("Other", "factor"), "");
}

TEST(ConfigDocument, PutsTheOverriddenBaseBeforeEveryServiceButTheFullOnes) {
  SetOverride(L"base_url", L"http://127.0.0.1:8080");
  const auto model = Read(SuiteDocument());
  ASSERT_TRUE(model);
  EXPECT_THAT(model->apis.at("a.get"), Api("http://127.0.0.1:8080/get", TApiInfo::kGet));
  EXPECT_THAT(model->apis.at("c.full"), Api("https://full.example/x", TApiInfo::kPost));
}

TEST(ConfigDocument, RefusesTextThatIsNotADocumentWithAVersion) {
  for (const char* text : {"", "not xml", "<root/>", "<root version='1'>", "<!-- only a comment -->"}) {
    EXPECT_FALSE(Read(text)) << text;
  }
  IConfigXml document;
  EXPECT_FALSE(document.LoadXml(nullptr));
}

TEST(ConfigDocument, KeepsEmptyTablesForJsonThatIsNotAnObject) {
  const auto model = Read(R"(<c version="">
    <Globle API="[1]"><Config>{"a": </Config></Globle>
    <Globle><Adaptation>second</Adaptation><X Adaptation="third"/></Globle>
  </c>)");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->version, "");
  EXPECT_EQ(model->api, "[1]");
  EXPECT_THAT(model->apis, IsEmpty());
  EXPECT_THAT(model->configValues, IsEmpty());
  // The handlers of "Globle" heed the key alone, and the last value wins.
  EXPECT_EQ(model->adaptation, "third");
}

}  // namespace
