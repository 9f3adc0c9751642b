#include <gmock/gmock.h>

#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "plugin/DeviceSurveyor.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/LogReader.h"
#include "tests/support/ShimModule.h"

namespace {

using testing::ElementsAre;

Json::Value StoringIn(const CStringW& folder) {
  Json::Value answers;
  answers["storagePath"] = WideToUtf8(folder);
  return answers;
}

TEST(StorageFolder, ComesFromTheWrapperBesideTheHostRatherThanTheOneBesideThePlugin) {
  InstallShimModule(StoringIn(L"C:\\Host\\"));
  InstallShimModule(StoringIn(L"C:\\Plugin\\"), L"maker", GetExeFolder() + L"Plugins\\");
  const CLoadedPlugin plugin;
  EXPECT_EQ(GetModulePath(GetModuleHandleW(L"ShimModule.dll")), GetExeFolder() + L"ShimModule.dll");
}

TEST(StorageFolder, IsLeftAloneByAWrapperThatIsRefused) {
  InstallShimModule(StoringIn(GetExeFolder() + L"storage\\"), L"stranger", GetExeFolder() + L"Plugins\\");
  const CLoadedPlugin plugin;
  EXPECT_EQ(GetModuleHandleW(L"ShimModule.dll"), nullptr);
}

// The plug-in object built into this program, so that its log can be read. The folders lie below the
// program's; null is the empty text and the temporary folder.
struct TStorageCase {
  const wchar_t* storage;
  const wchar_t* logs;
};

class StorageFolderOfThisProgram : public testing::TestWithParam<TStorageCase> {};

TEST_P(StorageFolderOfThisProgram, HoldsTheLogsFolder) {
  const auto [storage, logs] = GetParam();
  InstallShimModule(StoringIn(storage ? GetExeFolder() + storage : L""));
  CDeviceSurveyor::Instance();
  LOG_ERROR(L"logged");
  const CStringW log = (logs ? GetExeFolder() + logs : TemporaryPath(L"")) + L"PluginTests.exe.log.logdat";
  EXPECT_THAT(ReadLogRecords(log), ElementsAre(testing::EndsWith(") logged\n")));
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageFolderOfThisProgram,
                         testing::Values(TStorageCase{L"data\\", L"data\\logs\\"},
                                         // The wrapper's folder is taken as it is written.
                                         TStorageCase{L"data", L"datalogs\\"}, TStorageCase{nullptr, nullptr}));

}  // namespace
