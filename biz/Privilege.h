#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Platform/CStringW.h"
#include "asynchttp/http/HttpWebRequest.h"

// What the logged-in user of the maker's account is entitled to, and the alias that the user verified.

// The value that the asynchronous privilege service hands to its callback. Hosts lay out the record with
// nine texts, of which only the last is filled.
struct TPrivilegeResult {
  std::array<CStringW, 8> reserved;
  CStringW answer;  // The whole answer, as received.
};
static_assert(sizeof(TPrivilegeResult) == 9 * sizeof(CStringW), "nine texts, one after another");

struct TAliasInfo {
  bool verified = false;
  CStringW name;
};

// Where the asynchronous form keeps the user's values: HKEY_CURRENT_USER, 64-bit view.
inline constexpr wchar_t kPrivilegeInfoKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\PrivilegeInfo";

// Empty without a host, its record, or a logged-in user with a ticket and an account id.
CRefPtr<CHttpWebRequest> BuildPrivilegeInfoRequest();
// Empty without a host or its record; nobody logged in sends an empty ticket.
CRefPtr<CHttpWebRequest> BuildAliasGetRequest();

// 0 when the answer is JSON, 1 when not. The user's values are written under the privilege key as they are
// read, the head image fetched; the record keeps the answer either way.
int32_t parseprivilegeinfo(std::string answer, TPrivilegeResult* record);
// 0 when the answer is JSON, 1 when not.
int32_t ParseAliasGetResult(const std::string& answer, TAliasInfo* record);
