#include <windows.h>

#include <map>

#include <gmock/gmock.h>
#include <json/reader.h>

#include "Common/text/Convert.h"
#include "PluginApi/HardwareInfoResponse.h"
#include "tests/biz/PluginFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/LogReader.h"

namespace {

using testing::Contains;

constexpr wchar_t kReportedKey[] = L"Software\\Ostrel\\Tidewatch\\oidhardware";
constexpr char kPath[] = "/pcinfo/write";
constexpr DWORD kWaitMs = 120'000;

// Waits on the registry's notification until the value reads as expected.
bool WaitForRegistryValue(const wchar_t* key, const wchar_t* name, const CStringW& expected) {
  CKeyHandle watched;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_NOTIFY | KEY_READ, nullptr, watched.Put(), nullptr))
    return false;
  const CHandle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  for (;;) {
    RegNotifyChangeKeyValue(watched.Get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.Get(), TRUE);
    if (GetRegistryValue(HKEY_CURRENT_USER, key, name) == expected) return true;
    if (WaitForSingleObject(changed.Get(), kWaitMs) != WAIT_OBJECT_0) return false;
  }
}

struct TChangeTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type handle) noexcept { FindCloseChangeNotification(handle); }
};

// Waits on the temporary folder's change notification until the module has logged the line.
bool WaitForLogLine(const CStringW& module, const std::string& line) {
  const CUniqueHandle<TChangeTraits> changed(
      FindFirstChangeNotificationW(TemporaryPath(L""), FALSE, FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_FILE_NAME));
  for (;;) {
    try {
      const std::vector<std::string> lines = ReadLog(module);
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
    } catch (const std::runtime_error&) {
      // A record that is being written; the next change completes it.
    }
    if (WaitForSingleObject(changed.Get(), kWaitMs) != WAIT_OBJECT_0) return false;
    FindNextChangeNotification(changed.Get());
  }
}

// The summaries that the plug-in itself answers, asked directly on this thread.
std::map<EHardwareItem, CStringW> g_summaries;

void KeepSummary(CResponse* answer) {
  const std::unique_ptr<CResponse> response(answer);
  const auto* const hardware = dynamic_cast<const CHardwareInfoResponse*>(response.get());
  if (!hardware) return;
  VisitCategory(hardware->category,
                [&](auto summary, auto) { g_summaries[hardware->category] = hardware->summary.*summary; });
}

// The built DLL signed or not in the host's Plugins folder, on the simulated laptop, with a host attached
// whose record names the report service on loopback.
class HardwareReportTest : public PluginOnLaptopTest {
 protected:
  void Start(bool signedPlugin) {
    host.apis["PcInfoForPhoneWrite"] = {WideToUtf8(server.Url(kPath)), TApiInfo::kPost};
    server.Answer(kPath, {.body = R"({"err_code":0})"});
    LoadPlugin(signedPlugin);
  }

  void AskPluginDirectly() {
    auto request = MakeRequest(L"Get-HardwareInfo");
    Plugin()->HandleAppRequest(request.release(), KeepSummary, 0);
  }
};

TEST_F(HardwareReportTest, UploadsTheSignedPluginsAnswerOnceAndMarksTheAccount) {
  Start(true);
  manager->AsyncReportHardwareInfo();
  ASSERT_TRUE(WaitForRegistryValue(kReportedKey, host.oid, L"dword:1"));

  const std::vector<TRecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=utf-8");
  Json::Value body;
  ASSERT_TRUE(Json::Reader().parse(requests[0].body, body)) << requests[0].body;
  EXPECT_EQ(body["access_token"].asString(), "secret-host-token");
  EXPECT_EQ(body["uid"].asString(), "10042");
  EXPECT_EQ(body["st"].asString(), "secret-ticket");
  EXPECT_EQ(body["rm"].asString(), kTestRealm);
  EXPECT_EQ(body["mt"].asString(), "Notebook");
  EXPECT_EQ(body["bit"].asUInt(), 32u);
  EXPECT_EQ(DecryptField(body["ensn"].asString()), "PF3KX7Q2");
  EXPECT_EQ(body["sn"].asString().size(), 64u);
  EXPECT_THAT(ReadLog(PluginPath()), testing::Each(testing::Not(testing::HasSubstr("secret-"))))
      << "no token or ticket reaches the log";

  // The nine summaries as the plug-in answers them, the battery's under "gcard" and the network's under
  // "mic" as the service has always had them.
  AskPluginDirectly();
  ASSERT_EQ(g_summaries.size(), 9u);
  const Json::Value& summary = body["hardware"]["summary"];
  const std::pair<const char*, EHardwareItem> members[] = {
      {"cpu", CPU_Item},         {"motherboard", MainBoard_Item}, {"memory", Memory_Item},
      {"hd", Disk_Item},         {"gcard", Battery_Item},         {"display", Display_Item},
      {"audio", SoundCard_Item}, {"mic", NetCard_Item},           {"displayer", Monitor_Item},
  };
  for (const auto& [member, category] : members) {
    EXPECT_EQ(summary[member].asString(), WideToUtf8(g_summaries[category])) << member;
  }
  EXPECT_NE(summary["cpu"].asString(), "");
  EXPECT_EQ(summary.size(), 9u);

  // Marked: the next call sends nothing and says why.
  manager->AsyncReportHardwareInfo();
  EXPECT_THAT(ReadLog(PluginPath()), Contains("[INF] 已经上报过数据，不再上报"));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HardwareReportTest, UploadsNothingAndMarksNothingForAnUnsignedPlugin) {
  Start(false);
  manager->AsyncReportHardwareInfo();
  ASSERT_TRUE(WaitForLogLine(PluginPath(), "[ERR] SyncGetHardwareInfo Failed"));
  EXPECT_THAT(ReadLog(PluginPath()), Contains(testing::StartsWith("[ERR] 验签失败:")));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kReportedKey, host.oid), L"<absent>");
}

TEST_F(HardwareReportTest, CountsOnlyStatus200AsReported) {
  Start(true);
  server.Answer(kPath, {.status = 201, .body = R"({"err_code":0})"});
  manager->AsyncReportHardwareInfo();
  ASSERT_TRUE(WaitForLogLine(PluginPath(), "[ERR] ReportHardwareinfoInThread http failed:201"));
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kReportedKey, host.oid), L"<absent>");
}

TEST_F(HardwareReportTest, StartsNothingForAUserWhoIsNotLoggedInOrHasNoAccountId) {
  Start(true);
  host.loggedIn = false;
  manager->AsyncReportHardwareInfo();
  host.loggedIn = true;
  host.oid = L"";
  manager->AsyncReportHardwareInfo();
  EXPECT_THAT(ReadLog(PluginPath()), testing::IsSupersetOf({"[ERR] 用户尚未登录，不上报硬件信息！",
                                                            "[INF] oid为空 无法上报数据，AsyncReportHardwareInfo"}));
  EXPECT_THAT(ReadLog(PluginPath()), testing::Not(Contains("[INF] Start Report Info")));
}

}  // namespace
