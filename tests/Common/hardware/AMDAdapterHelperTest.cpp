#include <gmock/gmock.h>

#include "Common/hardware/AMDAdapterHelper.h"
#include "Common/system/ModulePath.h"
#include "Common/text/Json.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::Contains;

struct TAdapter {
  int index;
  int vendor;
  const char* pnp;
  int64_t memory;
};

Json::Value Answers(std::initializer_list<TAdapter> adapters, int createResult = 0) {
  Json::Value answers;
  answers["create"] = createResult;
  answers["adapters"] = Json::Value(Json::arrayValue);
  for (const TAdapter& adapter : adapters) {
    Json::Value& record = answers["adapters"].append(Json::Value());
    record["index"] = adapter.index;
    record["vendor"] = adapter.vendor;
    record["pnp"] = adapter.pnp;
    record["memory"] = Json::Int64(adapter.memory);
  }
  return answers;
}

constexpr char kIntegrated[] = "PCI\\VEN_1002&DEV_1638&SUBSYS_380217AA&REV_C5\\3&2411E6FE&1&41";
constexpr char kDiscrete[] = "PCI\\VEN_1002&DEV_73DF&SUBSYS_380217AA&REV_C1\\6&1A2B3C4D&0&00000008";

// The AMD library's stand-in, under its name, in a folder, with what it answers; held loaded so that
// its record of calls can be read after the helper has gone.
class CAdlStandIn {
 public:
  CAdlStandIn(const CStringW& fileName, const Json::Value& answers, const CStringW& folder = GetExeFolder()) {
    const CStringW path = InstallStandIn(fileName, folder);
    PutFile(path.Left(path.GetLength() - 4) + L".json", WriteJson(answers));
    m_module.Reset(LoadLibraryW(path));
  }

  std::string Calls() const {
    const auto calls = FindExport<const char*()>(m_module.Get(), "StandInCalls");
    return calls ? calls() : "not loaded";
  }

 private:
  CModuleHandle m_module;
};

TEST(AMDAdapterHelper, AnswersTheMemoryOfTheAmdAdapterWithThatExactPnpString) {
  const CAdlStandIn library(
      L"atiadlxx.dll",
      Answers({{3, 1002, kIntegrated, 536870912}, {4, 4318, kDiscrete, 1}, {7, 1002, kDiscrete, 8589934592}}));
  {
    CAMDAdapterHelper helper;
    EXPECT_EQ(helper.GetAdapterMemorySize(kIntegrated), 536870912u);
    EXPECT_EQ(helper.GetAdapterMemorySize(kDiscrete), 8589934592u);  // the other vendor's record is passed over
    EXPECT_EQ(helper.GetAdapterMemorySize("pci\\ven_1002&dev_73df&subsys_380217aa&rev_c1\\6&1a2b3c4d&0&00000008"), 0u);
    EXPECT_EQ(helper.GetAdapterMemorySize(""), 0u);
  }
  EXPECT_EQ(library.Calls(),
            "Create;"
            "NumberOfAdapters;Primary;AdapterInfo;MemoryInfo2:3;"
            "NumberOfAdapters;Primary;AdapterInfo;MemoryInfo2:7;"
            "NumberOfAdapters;Primary;AdapterInfo;"
            "NumberOfAdapters;Primary;AdapterInfo;"
            "Destroy");
  EXPECT_THAT(ReadLog(), Contains("[INF] PNPID " + std::string(kIntegrated)));
}

TEST(AMDAdapterHelper, LeavesAContextThatWasNotCreatedAlone) {
  const CAdlStandIn library(L"atiadlxx.dll", Answers({{0, 1002, kIntegrated, 536870912}}, -1));
  {
    CAMDAdapterHelper helper;
    EXPECT_EQ(helper.GetAdapterMemorySize(kIntegrated), 0u);
  }
  EXPECT_EQ(library.Calls(), "Create");
  EXPECT_THAT(ReadLog(), Contains("[INF] Failed to initialize ADL2 context"));
}

// A library planted in the current folder is never taken; the one beside the executable is, under the
// second name when the first is nowhere else.
TEST(AMDAdapterHelper, LoadsTheLibraryOnlyFromTheExecutablesOrTheSystemsFolder) {
  const CStringW planted = GetExeFolder() + L"planted\\";
  const CAdlStandIn plantedLibrary(L"atiadlxx.dll", Answers({{1, 1002, kDiscrete, 1}}), planted);
  const CAdlStandIn library(L"atiadlxy.dll", Answers({{1, 1002, kDiscrete, 4294967296}}));
  ASSERT_TRUE(SetCurrentDirectoryW(planted));
  wchar_t searchFolder[MAX_PATH] = L"unchanged";
  const DWORD searchFolderLength = GetDllDirectoryW(MAX_PATH, searchFolder);
  {
    CAMDAdapterHelper helper;
    EXPECT_EQ(helper.GetAdapterMemorySize(kDiscrete), 4294967296u);
  }
  EXPECT_EQ(plantedLibrary.Calls(), "");
  EXPECT_EQ(library.Calls(), "Create;NumberOfAdapters;Primary;AdapterInfo;MemoryInfo2:1;Destroy");
  wchar_t searchFolderAfter[MAX_PATH] = L"unchanged";
  EXPECT_EQ(GetDllDirectoryW(MAX_PATH, searchFolderAfter), searchFolderLength);
  EXPECT_STREQ(searchFolderAfter, searchFolder);
}

TEST(AMDAdapterHelper, WithoutTheLibraryEveryQueryAnswersZero) {
  CAMDAdapterHelper helper;
  EXPECT_EQ(helper.GetAdapterMemorySize(kDiscrete), 0u);
  EXPECT_EQ(GetModuleHandleW(L"atiadlxx.dll"), nullptr);
}

}  // namespace
