#include "Common/identity/CtsToken.h"

#include <windows.h>

#include <cstdint>
#include <ctime>

#include "Common/identity/AdapterAddresses.h"
#include "Common/identity/IdentityValues.h"
#include "Common/text/Convert.h"

namespace {

constexpr size_t kTokenSize = 260;

CStringW OrDash(const CStringW& text) { return text.IsEmpty() ? CStringW(L"-") : text; }

// UTC's calendar fields go through the C runtime's local-time conversion, and only the low 32 bits are
// told, as a signed number. The milliseconds are the same in UTC and local time.
CStringW ReadTokenTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  std::tm fields{};
  fields.tm_year = now.wYear - 1900;
  fields.tm_mon = now.wMonth - 1;
  fields.tm_mday = now.wDay;
  fields.tm_hour = now.wHour;
  fields.tm_min = now.wMinute;
  fields.tm_sec = now.wSecond;
  fields.tm_isdst = -1;
  const auto seconds = static_cast<int32_t>(static_cast<uint32_t>(std::mktime(&fields)));
  return FormatText(L"%d%.3d", static_cast<int>(seconds), static_cast<int>(now.wMilliseconds));
}

CStringW TokenText(const CStringW& time) {
  CStringW mac;
  GetMacAddress(mac);
  return OrDash(GetSerialNumber()) + L"||" + OrDash(mac) + L"||" + time;
}

}  // namespace

CStringW BuildCtsTokenText() { return TokenText(ReadTokenTime()); }

CStringW MakeCtsToken() { return EncryptIdentityText(WideToUtf8(BuildCtsTokenText()), kTokenSize); }

CStringW GetCtsTokenAndTime(CStringW& time) {
  time = ReadTokenTime();
  return EncryptIdentityText(WideToUtf8(TokenText(time)), kTokenSize);
}
