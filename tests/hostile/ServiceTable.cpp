#include "tests/hostile/ServiceTable.h"

#include <chrono>
#include <memory>

#include <gmock/gmock.h>

#include "Common/system/Folders.h"
#include "Common/text/Convert.h"
#include "asynchttp/async/AsyncCallback.h"
#include "biz/Account.h"
#include "biz/Accounts.h"
#include "biz/AdBidding.h"
#include "biz/BusinessInfo.h"
#include "biz/Evaluation.h"
#include "biz/Member.h"
#include "biz/MemorySpec.h"
#include "biz/Messages.h"
#include "biz/Privilege.h"
#include "biz/Warranty.h"
#include "tests/hostile/Watchdog.h"
#include "tests/support/Certificates.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/LogReader.h"
#include "tests/support/Sandbox.h"

namespace {

// Waits for the one result of an asynchronous operation, however it turns out.
class CWaitingCallback : public tdwutil::IAsyncCallback {
 public:
  void OnResult(tdwutil::CAsyncResult* result) override {
    delete result;
    if (autoDelete) arrived.Set();
  }
  void Cancel(int) override { arrived.Set(); }

  CTestEvent arrived;
};

template <typename Start>
void CallAndWait(Start start) {
  // The manager deletes a callback whose autoDelete is set; this one must outlive the wait.
  auto callback = std::make_unique<CWaitingCallback>();
  callback->autoDelete = false;
  start(callback.get());
  (void)callback->arrived.Wait();
}

TEvaluationInfo CheckUp() {
  TEvaluationInfo info;
  info.memory = 60;
  info.score = 88;
  info.result = L"良好";
  info.version = "1.0";
  info.come_from = "home";
  return info;
}

constexpr char kLogin[] =
    R"({"err_code":0,"status":"1","data":{"which_code":5,"account":"d123","password":"secret-password"},
    "oid_data":{"status":"1","message":"\u6b22\u8fce","data":{"loginToken":"secret-login-token","accountId":-9007199254740993,"st":"secret-service-ticket"}}})";

constexpr char kMember[] = R"({"code":7,"data":{"msgNum":4,"headImg":"$URL/icons/head.png","headImgTarget":"ht",
    "level":3,"nickname":"\u6635\u79f0","sensitiveName":"n*","msgIcon":"$URL/icons/msg.png","coinTarget":"ct",
    "msgTarget":"mt","levelTarget":"lt","levelIcon":"$URL/icons/level.png","coin":120,"coinIcon":"$URL/icons/coin.png",
    "centerTarget":"cen","activityTitle":"at","equityTitle":"et","equitysTitle":"est","centerImg":"$URL/icons/c.png",
    "activityMore":"am","equityMore":"em","equitys":[{"equityIcon":"$URL/icons/e1.png","equityName":"e",
    "equityTarget":"t1"}],"activitys":[{"activityIcon":"$URL/icons/a1.png","activityName":"an","activityTarget":"atg",
    "activityCode":"c1","linkType":2,"isGrow":1}]}})";

constexpr char kUser[] = R"({"code":0,"data":{"user":{"openid":"u-1","activity":12,"goldCoin":0,
    "headimgurl":"$URL/faces/a.png","loginName":"\u674e","nickname":"n"}}})";

constexpr char kAds[] = R"({"data":[{"nurl":"n","heading":"\u6807\u9898","adi":"$URL/img/a.png","landingPage":"l",
    "adUrl":"u","targetTabTitle":"t","desc":"d","openWith":"o","adId":12,"materialId":"7"}]})";

// The signed DLL where this library loads its plug-in, on the simulated machine, with its services at the
// server too; the business query reads its hardware answer.
std::shared_ptr<void> InstallSignedPlugin(const TCallContext& c) {
  SignFile(InstallPlugin());
  InstallSettings(MakeSettings(WideToUtf8(c.serverUrl.Mid(c.serverUrl.Find(L"//") + 2))),
                  GetExeFolder() + L"Plugins\\");
  auto plugin = std::make_shared<CLoadedPlugin>();
  c.machine.Attach(plugin->Module());
  return plugin;
}

// The archiver beside the program and a log in the folder that a feedback without a log list sends.
std::shared_ptr<void> InstallLogs(const TCallContext&) {
  InstallStandIn(L"packrun.exe");
  PutFile(GetLocalAppDataFolder() + L"Ostrel\\sitehaven\\uploadlog\\left.log", "left for upload");
  return nullptr;
}

}  // namespace

void CRequestCounter::Reset() {
  const std::scoped_lock lock(m_lock);
  m_count = 0;
}

void CRequestCounter::Count() {
  {
    const std::scoped_lock lock(m_lock);
    ++m_count;
  }
  m_counted.notify_all();
}

bool CRequestCounter::AwaitCount(size_t count) {
  std::unique_lock lock(m_lock);
  // Within the watchdog's time, so that a request that never comes fails the case rather than the process.
  return m_counted.wait_for(lock, std::chrono::milliseconds(kHangMs / 2), [&] { return m_count >= count; });
}

void AddServiceRecords(CAttachedHost& host, const std::string& serverUrl) {
  for (const char* key : {"EvaluationsV2", "AuxiliaryV2", "FrequencyV2", "SecurityNumV2", "Uploadlog"}) {
    host.apis[key] = {serverUrl + "/" + key, TApiInfo::kPost};
  }
  for (const char* key : {"PrivilegeInfo", "AliasGet", "PrivilegeAD", "BusinessInfomation", "WlanExpansionStatus"}) {
    host.apis[key] = {serverUrl + "/" + key, TApiInfo::kGet};
  }
}

const std::vector<TServiceCase>& ServiceCases() {
  static const std::vector<TServiceCase> cases = {
      {"Evaluations", R"({"data":{"frequency":90}})",
       [](const TCallContext& c) {
         TEvaluationInfo info = CheckUp();
         TfrequencyResult result;
         c.manager.SyncEvaluationsV2(&info, &result);
         info.step = 2;
         c.manager.SyncAuxiliaryV2(&info, &result);
         c.manager.SyncFrequencyV2(&result);
         CallAndWait([&](tdwutil::IAsyncCallback* callback) { c.manager.AsyncEvaluationsV2(&info, callback); });
         CallAndWait([&](tdwutil::IAsyncCallback* callback) { c.manager.AsyncAuxiliaryV2(&info, callback); });
         CallAndWait([&](tdwutil::IAsyncCallback* callback) { c.manager.AsyncFrequencyV2(callback); });
       }},
      {"SecurityNum", R"({"data":[{"intercepNum":7}]})",
       [](const TCallContext& c) {
         CallAndWait([&](tdwutil::IAsyncCallback* callback) { c.manager.AsyncSecurityNumV2(callback); });
       }},
      {"Privilege", R"({"data":{"user":{"openid":"u-9","activity":5,"nickname":"n","headimgurl":"$URL/f.png"}}})",
       [](const TCallContext& c) {
         c.manager.SyncPrivilegeInfo();
         CallAndWait([&](tdwutil::IAsyncCallback* callback) { c.manager.AsyncPrivilegeInfo(callback); });
       }},
      {"Alias", R"({"IdentityInfo":{"Alias":[{"AliasVerified":0,"AliasName":"\u522b\u540d"}]}})",
       [](const TCallContext& c) {
         TAliasInfo alias;
         c.manager.SyncAliasGet(&alias);
       }},
      {"Warranty", R"({"err_code":0,"data":[{"ProductDate":"2019-05-20","WarrantyStartDate":"2019-05-20",
          "WarrantyEndDate":"2022-05-19","WarrantyType":"base"}]})",
       [](const TCallContext& c) {
         TWarrantyInfo warranty;
         c.manager.SyncWarranty(kCallerToken, &warranty);
       }},
      {"PrivilegeAd", R"({"data":{"list":[{"index":0,"desc":"\u7532","picUrl":"$URL/p/a.png"},
          {"index":1,"desc":"b","picUrl":"$URL/p/b.png"}]}})",
       [](const TCallContext& c) { c.manager.SyncPrivilegeAD(); }},
      {"PrivilegeAdvice", R"({"data":{"list":[{"advise":"\u5efa\u8bae","type":"t","time":"2024-01-02","url":"u",
          "index":0}]}})",
       [](const TCallContext& c) {
         std::vector<TAdviceItem> items(1);
         c.manager.SyncPrivilegeAdvice(&items);
       }},
      {"MemberData", kMember,
       [](const TCallContext& c) {
         TMemberInfo member;
         c.manager.GetMemberData(&member, kCallerTokenW);
         TMemberInfo parsed;
         c.manager.ParseMemberInfo(L"10042", &parsed);
         c.manager.WriteMemberValues(L"u-1", &parsed);
         TMemberInfo read;
         c.manager.ReadMemberValues(L"u-1", &read);
       }},
      {"MemberUnLogin", R"({"code":0,"data":{"headerImg":"$URL/icons/h.png","footerImg":"$URL/icons/f.png",
          "bodyImgs":[{"bodyImg":"$URL/icons/b1.png"},{"bodyImg":"$URL/icons/b2.png"}]}})",
       [](const TCallContext& c) {
         c.manager.GetMemberUnLoginData();
         TMemberUnLoginData data;
         c.manager.ParseMemberUnLoginData(&data);
       }},
      {"MemberActivity", R"({"code":0})",
       [](const TCallContext& c) { c.manager.SyncMemberSynchActivity(kCallerTokenW, L"c1"); }},
      {"LinkPhone", R"({"data":{"linkPhone":true}})", [](const TCallContext& c) { c.manager.GetLinkPhone(L"li"); }},
      {"AccountInfo", kUser,
       [](const TCallContext& c) {
         // The operation takes the answer itself: the privilege service's, handed on by the host.
         c.manager.SaveAccountInfo(c.answer);
         TAccountInfo account;
         c.manager.ReadAccountInfo(L"u-1", &account);
       }},
      {"AdBidding", kAds,
       [](const TCallContext& c) {
         std::vector<CRefPtr<TAdBidInfo>> ads;
         c.manager.GetAdviceInfoByASE(&ads, c.host.ticket);
         c.manager.GetASECommonUrl(L"50200", c.host.ticket, L"k");
         std::vector<CRefPtr<TAseAdInfo>> common;
         c.manager.ParseASECommonData(&common, L"50200", L"k");
       }},
      {"Accounts", kLogin,
       [](const TCallContext& c) {
         TLoginResult result;
         int32_t absent = 0;
         c.manager.DeviceIdLogin2(kCallerToken, L"someone@example.test", &result, 0);
         c.manager.LoginWithWindowsAccount(kCallerToken, &result, 2);
         c.manager.DeviceIdCheck(kCallerToken, L"someone@example.test", &absent);
         c.manager.CheckWindowsAccount(kCallerToken, &absent);
         c.manager.GenDeviceId2(kCallerToken, &result);
         c.manager.GetOneCodeBySN(kCallerToken, &result);
         c.manager.WelcomePageLogin(kCallerToken, &result);
       }},
      {"QuickAccount", R"({"data":{"user_name":"\u540d","uid":"u1","user_type":3}})",
       [](const TCallContext& c) { c.manager.GetQuickAccInfo(kCallerToken); }},
      {"Wlan", R"({"err_code":0,"data":{"isExtend":true,"lanId":"LAN-7"}})",
       [](const TCallContext& c) {
         c.manager.WlanExpansionStatus(kCallerToken);
         c.manager.WlanExpansionHeartBeat(kCallerToken);
       }},
      {"Statistics", R"({"err_code":0})",
       [](const TCallContext& c) { c.manager.Thread_ReportTeuDailyLiving("home", kCallerToken); }},
      {"Messages", R"({"err_code":0,"data":[{"message_type":100,"message":{"catalog":1,"title":"\u5468\u62a5",
          "description":"d","button_txt":"b","timestamp":"t","icon":"$URL/icons/bell.png",
          "action":{"type":4,"target":"https://x.example","note":"kept"}}}]})",
       [](const TCallContext& c) {
         std::string answer;
         c.manager.PushMsg(kCallerToken, "1", "10042", "user", &answer);
         c.manager.ReportLevel(1, kCallerToken, "1", "10042", "user", nullptr);
         std::vector<TMessageInfo*> messages;
         c.manager.GetMessageList(&messages, kCallerToken, "7", "10042", "user", &answer);
         for (TMessageInfo* message : messages) delete message;
       }},
      {"Score", R"({"err_code":0,"data":{"score":88,"result":"\u826f\u597d"}})",
       [](const TCallContext& c) {
         TScoreMetrics metrics;
         std::string answer;
         c.manager.CalcScore(&metrics, kCallerToken, "10042", "user", &answer);
       }},
      {"OpenHardware", R"({"data":[{"Name":"12.\u5185\u5b58\u5bb9\u91cf","Notes":"16GB"},
          {"Name":"13.\u5185\u5b58\u7c7b\u578b","Notes":"DDR4 3200MHz"},{"Name":"14.\u63d2\u69fd\u6570\u91cf",
          "Notes":"1\u4e2a\u677f\u8f7d\uff0c1\u4e2a\u63d2\u69fd\u7a7a\u4f59"},{"Name":"110.\u652f\u6301\u6700\u5927\u5185\u5b58","Notes":"40GB"}]})",
       [](const TCallContext& c) {
         std::vector<TMemorySpec> memory;
         c.manager.GetHWInfoFormIPSv2(&memory, kCallerTokenW);
       }},
      {"BusinessInfo", R"({"data":[{"adm":[{"adt":"%E6%A0%87%20t","adi":"$URL/b/a.png","btn":"b","adurl":"u",
          "clickUrl":"c%3D1","describe":"d"},{"adt":"t","adi":"","btn":"b","adurl":"u"}]}]})",
       [](const TCallContext& c) {
         std::vector<CRefPtr<TBusinessInfo>> items;
         c.manager.GetBusinessInfo(&items);
       },
       InstallSignedPlugin},
      {"LogUpload", R"({"err_msg":"success"})",
       [](const TCallContext& c) {
         // A worker holds the uploads' lock from its request until it has read the answer, so the dump's
         // upload on this thread ends after the two before it.
         c.manager.UploadFeedbackLog(kCallerToken);
         EXPECT_TRUE(c.awaitRequests(1)) << "the feedback is sent";
         c.manager.UploadUpdateLog(kCallerToken);
         EXPECT_TRUE(c.awaitRequests(2)) << "the update logs are sent";
         const CStringW dump = TemporaryPath(L"crash.dmp");
         PutFile(dump, "MDMP");
         c.manager.UploadDumpLog(kCallerToken, dump, L"\u95ee\u9898", L"someone@example.test");
       },
       InstallLogs},
      {"Picture", "PNG bytes",
       [](const TCallContext& c) {
         c.manager.DownloadPicture(GetDataFolder() + L"pictures", c.serverUrl + L"/p/a.png");
       }},
  };
  return cases;
}
