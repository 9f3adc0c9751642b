#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "Common/system/Folders.h"
#include "Common/text/Convert.h"
#include "biz/Account.h"
#include "biz/DriverManager.h"
#include "biz/Member.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestServer.h"

inline const CStringW kAccountsKey = L"SOFTWARE\\Ostrel\\TideWatch\\AccountInfo";

// A logged-in host and the maker's services on loopback over HTTPS at their built-in addresses, which also
// serve the pictures that the answers name.
class AccountTestBase : public testing::Test {
 protected:
  AccountTestBase() { InstallSettings(MakeSettings("localhost:" + std::to_string(server.Port()))); }

  static CStringW Key(const CStringW& accountId) { return kAccountsKey + L"\\" + accountId; }
  static CStringW Stored(const CStringW& accountId, const wchar_t* name) {
    return GetRegistryValue(HKEY_CURRENT_USER, Key(accountId), name);
  }
  static bool KeyExists(const CStringW& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
  }
  static CStringW IconPath(const wchar_t* name) { return GetDataFolder() + L"icon\\" + name; }

  // The address of a picture that the server holds with these bytes.
  CStringW Picture(const std::string& path, std::string bytes) {
    server.Answer(path, {.body = std::move(bytes)});
    return server.Url(path);
  }

  // A member-centre answer whose pictures the server holds, but for the coin's icon. The entitlements hold
  // one element that is whole, one with members missing or of another kind, and one that is no object.
  std::string MemberAnswer() {
    const auto url = [this](const char* name) { return WideToUtf8(server.Url(std::string("/icons/") + name)); };
    for (const char* name : {"head.png", "msg.png", "level.png", "e1.png", "a1.png", "center.png"}) {
      server.Answer(std::string("/icons/") + name, {.body = std::string("PNG ") + name});
    }
    return R"({"code":7,"data":{"msgNum":4,"headImg":")" + url("head.png") +
           R"(","headImgTarget":"ht","level":3,"nickname":"昵称","sensitiveName":"昵*","msgIcon":")" + url("msg.png") +
           R"(","coinTarget":"ct","msgTarget":"mt","levelTarget":"lt","levelIcon":")" + url("level.png") +
           R"(","coin":120,"coinIcon":")" + url("coin.png") +
           R"(","centerTarget":"cen","activityTitle":"at","equityTitle":"et","equitysTitle":"est","centerImg":")" +
           url("center.png") + R"(","activityMore":"am","equityMore":"em","equitys":[{"equityIcon":")" + url("e1.png") +
           R"(","equityName":"权益","equityTarget":"t1"},{"equityName":{},"equityTarget":9},7],)" +
           R"("activitys":[{"activityIcon":")" + url("a1.png") +
           R"(","activityName":"an","activityTarget":"atg","activityCode":"c1","linkType":2,"isGrow":1}]}})";
  }

  // The member values that MemberAnswer gives.
  void ExpectMemberValuesOfTheAnswer(const TMemberInfo& member) {
    EXPECT_EQ(member.msgNum, 4);
    EXPECT_EQ(member.headImg, IconPath(L"head.png"));
    EXPECT_EQ(GetFile(member.headImg), "PNG head.png");
    EXPECT_EQ(member.headImgTarget, L"ht");
    EXPECT_EQ(member.level, 3);
    EXPECT_EQ(member.nickname, L"昵称");
    EXPECT_EQ(member.sensitiveName, L"昵*");
    EXPECT_EQ(member.msgIcon, IconPath(L"msg.png"));
    EXPECT_EQ(member.coinTarget, L"ct");
    EXPECT_EQ(member.msgTarget, L"mt");
    EXPECT_EQ(member.levelTarget, L"lt");
    EXPECT_EQ(member.levelIcon, IconPath(L"level.png"));
    EXPECT_EQ(member.coin, 120);
    EXPECT_EQ(member.coinIcon, server.Url("/icons/coin.png")) << "a picture that could not be had is its address";
  }

  // The lists that MemberAnswer gives.
  void ExpectMemberListsOfTheAnswer(const TMemberInfo& member) {
    ASSERT_EQ(member.equitys.size(), 2u);
    EXPECT_EQ(member.equitys[0].icon, IconPath(L"e1.png"));
    EXPECT_EQ(member.equitys[0].name, L"权益");
    EXPECT_EQ(member.equitys[0].target, L"t1");
    EXPECT_EQ(member.equitys[1].icon, L"");
    EXPECT_EQ(member.equitys[1].name, L"");
    EXPECT_EQ(member.equitys[1].target, L"9");
    ASSERT_EQ(member.activitys.size(), 1u);
    const TMemberActivity& activity = member.activitys[0];
    EXPECT_EQ(activity.icon, IconPath(L"a1.png"));
    EXPECT_EQ(std::tuple(activity.name, activity.code, activity.linkType, activity.target, activity.isGrow),
              std::tuple(CStringW(L"an"), CStringW(L"c1"), CStringW(L"2"), CStringW(L"atg"), 1));
  }

  CTestServer server{L"localhost"};
  std::optional<CAttachedHost> host{std::in_place};
  IDriverManager& manager = GetDriverManager();
};

// Longer than the 255 characters that a key's name may have, so that the registry refuses every write.
inline const CStringW kRefusedAccountId(std::wstring(300, L'x'));
