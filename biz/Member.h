#pragma once

#include <cstdint>
#include <vector>

#include "Common/text/Json.h"
#include "Platform/CStringW.h"

class CAccountKeyWriter;
class IDriverManager;

// The member centre: the user's level, coins, messages, entitlements and activities. Its pictures are kept
// in the icon folder as local files; where one could not be had, its address stands in for it.

struct TMemberItem {
  CStringW icon;
  CStringW name;
  CStringW target;
};

struct TMemberActivity {
  CStringW icon;
  CStringW name;
  CStringW code;
  CStringW linkType;
  CStringW target;
  int32_t isGrow = 0;
};

struct TMemberInfo {
  // The member values, which the account's key keeps.
  CStringW headImg;
  CStringW headImgTarget;
  int32_t level = 0;
  CStringW levelIcon;
  CStringW levelTarget;
  CStringW nickname;
  CStringW sensitiveName;
  CStringW msgIcon;
  CStringW msgTarget;
  int32_t coin = 0;
  CStringW coinIcon;
  CStringW coinTarget;
  int32_t msgNum = 0;

  CStringW centerTarget;
  CStringW activityTitle;
  CStringW equityTitle;
  CStringW centerImg;  // An address; it is not fetched.
  CStringW activityMore;
  CStringW equityMore;
  std::vector<TMemberItem> equitys;
  std::vector<TMemberActivity> activitys;
};

struct TMemberImage {
  CStringW image;
  CStringW target;
};

// What the member centre shows a user who is not logged in. Header and footer stay addresses.
struct TMemberUnLoginData {
  CStringW headerImg;
  CStringW headerImgTarget;
  CStringW footerImg;
  CStringW footerImgTarget;
  std::vector<TMemberImage> bodyImgs;
};

// A picture of the member centre, fetched into "icon\" in the data folder unless it is there: its local path,
// or its address when it could not be had. No address is no picture.
CStringW FetchMemberPicture(IDriverManager& manager, const CStringW& url);

// The member values of the answer's "data", in the answer's order, each only when it is there; pictures are
// fetched through the manager. With an account, each value is also written there as soon as it is read.
void ReadMemberAnswerValues(IDriverManager& manager, const CJsonView& data, TMemberInfo& member,
                            CAccountKeyWriter* account = nullptr);
// The entitlements and activities of the answer's "data", appended in order.
void ReadMemberAnswerLists(IDriverManager& manager, const CJsonView& data, TMemberInfo& member);
