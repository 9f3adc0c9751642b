#include <gmock/gmock.h>

#include "Common/system/ModulePath.h"
#include "plugin/DeviceSurveyor.h"
#include "plugin/report/DisplayMemory.h"
#include "tests/support/Certificates.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::Contains;

constexpr wchar_t kGpuKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\GPU";
constexpr wchar_t kAdapter[] = L"VEN_10DE&DEV_1F9F";
constexpr uint64_t kEightGiB = uint64_t{8} << 30;

CStringW InstallHeatLedger(const char* answers, const CStringW& signer = L"maker") {
  CStringW path = InstallStandIn(L"HeatLedger.dll");
  if (answers) PutFile(GetExeFolder() + L"HeatLedger.json", answers);
  if (!signer.IsEmpty()) SignFile(path, signer);
  return path;
}

// A host that has the thermal plug-in loaded, or not.
class CHost final : public IPluginHost {
 public:
  explicit CHost(IPlugin* sibling) : m_sibling(sibling) {}
  IPlugin* FindPlugin(const wchar_t* name) override {
    asked = name;
    return m_sibling;
  }
  const char* GetConfigSection(const char*) override { return nullptr; }

  CStringW asked;

 private:
  IPlugin* m_sibling;
};

TEST(SiblingGpuMemory, WithoutAHostLoadsTheSignedSiblingBesideThisModule) {
  const CStringW path = InstallHeatLedger(R"({"gpumemsize": "4096"})");
  EXPECT_EQ(QuerySiblingGpuMemory(), 4096);
  EXPECT_THAT(ReadLog(), Contains("[INF] HandleAppRequest2"));

  // It stays loaded, and knows its module.
  const HMODULE module = GetModuleHandleW(path);
  ASSERT_NE(module, nullptr);
  const auto getPluginInstance = FindExport<decltype(GetPluginInstance)>(module, "GetPluginInstance");
  EXPECT_EQ(getPluginInstance()->m_module, module);
  EXPECT_EQ(QuerySiblingGpuMemory(), 4096);
}

TEST(SiblingGpuMemory, RefusesAnUnsignedSibling) {
  InstallHeatLedger(R"({"gpumemsize": "4096"})", L"");
  EXPECT_EQ(QuerySiblingGpuMemory(), 0);
  EXPECT_EQ(GetModuleHandleW(L"HeatLedger.dll"), nullptr);
}

TEST(SiblingGpuMemory, AsksTheHostsCopyAndNeverLoadsItsOwn) {
  const CStringW path = InstallHeatLedger(R"({"gpumemsize": "2048"})");
  const CModuleHandle loaded(LoadLibraryW(path));
  CHost host(FindExport<decltype(GetPluginInstance)>(loaded.Get(), "GetPluginInstance")());
  CDeviceSurveyor::Instance().m_host = &host;
  EXPECT_EQ(QuerySiblingGpuMemory(), 2048);
  EXPECT_EQ(host.asked, L"HeatLedger");

  CHost without(nullptr);
  CDeviceSurveyor::Instance().m_host = &without;
  EXPECT_EQ(QuerySiblingGpuMemory(), 0);
  CDeviceSurveyor::Instance().m_host = nullptr;
}

TEST(SiblingGpuMemory, ASiblingThatDoesNotKnowAnswersZero) {
  InstallHeatLedger(nullptr);
  for (const char* answers : {"{}", R"({"gpumemsize": "unknown"})"}) {
    PutFile(GetExeFolder() + L"HeatLedger.json", answers);  // read at each request
    EXPECT_EQ(QuerySiblingGpuMemory(), 0) << answers;
  }
}

// The helper program stores what it finds; a report reads it, and starts the helper again in the
// background.
class HelperGpuMemory : public testing::Test {
 protected:
  void InstallHelper(const char* gpu) {
    InstallStandIn(L"TdwHelper.exe", GetCurrentModuleFolder());
    PutFile(GetCurrentModuleFolder() + L"TdwHelper.json",
            std::string(R"({"ranEvent": "TdwHelperRan", "gpu": )") + gpu + "}");
  }

  const CHandle m_ran{CreateEventW(nullptr, FALSE, FALSE, L"TdwHelperRan")};
};

TEST_F(HelperGpuMemory, RunsTheHelperWhenNothingIsStoredAndTakesAll64Bits) {
  InstallHelper(R"({"VEN_10DE&DEV_1F9F": 8589934592})");
  EXPECT_EQ(QueryGpuMemoryFromHelper(kAdapter), kEightGiB);
  EXPECT_EQ(WaitForSingleObject(m_ran.Get(), 0), WAIT_OBJECT_0);        // it was waited for
  EXPECT_EQ(WaitForSingleObject(m_ran.Get(), 120'000), WAIT_OBJECT_0);  // and started once more
  EXPECT_EQ(QueryGpuMemoryFromHelper(L"VEN_1002&DEV_73DF"), 0u);
}

TEST_F(HelperGpuMemory, AStoredValueIsAnsweredAndRefreshedInTheBackground) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kGpuKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  const CKeyHandle owned(key);
  const uint64_t stored = 4294967296;
  RegSetValueExW(key, kAdapter, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));

  InstallHelper(R"({"VEN_10DE&DEV_1F9F": 8589934592})");
  EXPECT_EQ(QueryGpuMemoryFromHelper(kAdapter), stored);
  EXPECT_EQ(WaitForSingleObject(m_ran.Get(), 120'000), WAIT_OBJECT_0);
  uint64_t refreshed = 0;
  DWORD size = sizeof(refreshed);
  RegGetValueW(HKEY_CURRENT_USER, kGpuKey, kAdapter, RRF_RT_REG_QWORD, nullptr, &refreshed, &size);
  EXPECT_EQ(refreshed, kEightGiB);
}

TEST_F(HelperGpuMemory, WithoutTheHelperOnlyTheStoredValueCounts) { EXPECT_EQ(QueryGpuMemoryFromHelper(kAdapter), 0u); }

}  // namespace
