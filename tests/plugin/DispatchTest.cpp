#include <utility>

#include <gmock/gmock.h>

#include "plugin/RequestTask.h"
#include "tests/support/LoadedPlugin.h"

namespace {

void NeverCalled(CResponse*) { ADD_FAILURE() << "The callback was called"; }

TEST(Dispatch, AnswersCapabilityOnTheCallersThreadUnlessTheFlagIsOne) {
  const CLoadedPlugin plugin;
  EXPECT_EQ(plugin.Get(), CLoadedPlugin().Get());
  EXPECT_STREQ(plugin->GetName(), "DeviceSurveyor");
  EXPECT_EQ(plugin->Reserved(1, 2, 3), 0);
  EXPECT_EQ(plugin->m_host, nullptr);

  for (const int flag : {0, 2}) {
    const CTestEvent deleted;
    const std::unique_ptr<CResponse> response(
        plugin->HandleAppRequest(MakeRequest(L"gET-cAPABILITY", flag, &deleted).release(), NeverCalled, 0));
    ASSERT_TRUE(response);
    EXPECT_TRUE(deleted.IsSet());
    EXPECT_EQ(std::tie(response->firstEcho, response->secondEcho, response->code, response->status),
              std::tuple(7, 8, 100, 1));
    EXPECT_EQ(response->pluginName, L"DeviceSurveyor");
    EXPECT_EQ(response->typeName, L"CapabilityResponse");
    EXPECT_EQ(response->data, (TTextMap{{L"Capability", L"TRUE"}}));
    plugin->Stop();  // Which this command does not heed.
  }
}

// The name that a request's answers are typed with. Four commands have names of their own, whatever the
// case of their letters; any other command, the fifth known one too, is named as it was written.
TEST(Dispatch, NamesTheResponseTypeOfEveryCommand) {
  const std::pair<const wchar_t*, const wchar_t*> kNames[] = {
      {L"Get-Capability", L"CapabilityResponse"},
      {L"gET-cAPABILITY", L"CapabilityResponse"},
      {L"Get-HardwareInfo", L"HardwareInfoResponse"},
      {L"GET-HARDWAREINFO", L"HardwareInfoResponse"},
      {L"Get-MemoryInfo", L"MemoryInfoResponse"},
      {L"get-memoryinfo", L"MemoryInfoResponse"},
      {L"Get-RealTimeState", L"RealTimeStateResponse"},
      {L"get-REALTIMEstate", L"RealTimeStateResponse"},
      {L"get-OptimizeCandidates", L"get-OptimizeCandidatesResponse"},
      {L"Get-OPTIMIZEcandidates", L"Get-OPTIMIZEcandidatesResponse"},
      {L"Get-Nothing", L"Get-NothingResponse"},
      {L"Get-Capabilit", L"Get-CapabilitResponse"},
      {L"Get-MemoryInfo2", L"Get-MemoryInfo2Response"},
      {L"", L""},
  };
  for (const auto& [command, typeName] : kNames) {
    EXPECT_EQ(GetResponseTypeName(command), CStringW(typeName)) << testing::PrintToString(command);
  }
}

TEST(Dispatch, DeletesARequestThatItCannotAnswer) {
  const CLoadedPlugin plugin;
  EXPECT_EQ(plugin->HandleAppRequest(nullptr, NeverCalled, 0), nullptr);
  for (const wchar_t* command : {L"", L"Get-Nothing"}) {
    const CTestEvent deleted;
    EXPECT_EQ(plugin->HandleAppRequest(MakeRequest(command, 0, &deleted).release(), NeverCalled, 0), nullptr);
    EXPECT_TRUE(deleted.IsSet());
  }
}

TEST(Dispatch, RunsAnAsynchronousRequestOnAWorkerThatEndsWithTheDllUnloaded) {
  static const CTestEvent running;
  static const CTestEvent mayEnd;
  static CHandle worker;
  struct CHeldRequest : CRequest {
    ~CHeldRequest() override {
      worker.Reset(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
      running.Set();
      EXPECT_TRUE(mayEnd.Wait());
    }
  };
  auto request = std::make_unique<CHeldRequest>();
  request->command = L"Get-Capability";
  request->asynchronous = 1;

  CLoadedPlugin plugin;
  EXPECT_EQ(plugin->HandleAppRequest(request.release(), NeverCalled, 0), nullptr);
  ASSERT_TRUE(running.Wait());
  plugin.Free();
  EXPECT_NE(GetModuleHandleW(L"DeviceSurveyor.dll"), nullptr);

  mayEnd.Set();
  WaitForSingleObject(worker.Get(), INFINITE);
  EXPECT_EQ(GetModuleHandleW(L"DeviceSurveyor.dll"), nullptr);
}

TEST(Dispatch, TextsOutliveTheDllWhichDeletesItsCacheFileAtUnload) {
  PutFile(L"LocalCache.bin", "cache");
  CLoadedPlugin plugin;
  std::unique_ptr<CResponse> response(plugin->HandleAppRequest(MakeRequest(L"Get-Capability").release(), nullptr, 0));
  CStringW name = response->pluginName;
  CStringW empty = response->reserved;
  response.reset();
  plugin.Free();

  EXPECT_FALSE(Exists(L"LocalCache.bin"));
  EXPECT_EQ(name.MakeUpper() += L"!", L"DEVICESURVEYOR!");
  EXPECT_EQ(empty += L"x", L"x");
}

}  // namespace
