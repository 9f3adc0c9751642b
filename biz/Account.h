#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/CStringW.h"

// What the suite knows of the user's account on the maker's services, kept in the registry under
// HKEY_CURRENT_USER, 64-bit view: one key per account under this one.
inline constexpr wchar_t kAccountInfoKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\AccountInfo";

// The account values, as the registry holds them.
struct TAccountInfo {
  CStringW activity;
  CStringW headimgpath;
  CStringW nickname;
  CStringW goldCoin;
  CStringW loginName;
  CStringW userid;
  CStringW unused;  // Hosts lay out the record with this text; nothing fills it.
  CStringW headimgurl;
};

// The key of one account. Nothing for an id that would name another key: one holding a backslash, or the
// empty id, which names the key of all accounts.
std::optional<CStringW> AccountKey(const CStringW& accountId);

// The user's head image in its own folder of the data folder, named after its address, fetched unless it is
// there already. The local path when a file that is not empty is there afterwards.
std::optional<CStringW> DownloadHeadImage(const CStringW& url);
