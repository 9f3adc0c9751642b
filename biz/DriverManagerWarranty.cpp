#include "Common/identity/IdentityValues.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "biz/DriverManager.h"
#include "biz/ServiceCall.h"
#include "biz/Warranty.h"

namespace {

constexpr wchar_t kSuiteKey[] = L"SOFTWARE\\Ostrel\\tidewatch";
constexpr wchar_t kWarrantyKey[] = L"SOFTWARE\\Ostrel\\tidewatch\\Warranty";
constexpr int kDateLength = 10;  // The service's "2019-05-20 08:00:00" is cached without its time.

CStringW ReadCached(const wchar_t* key, const wchar_t* name) {
  CStringW text;
  RegReadString(key, name, HKEY_LOCAL_MACHINE, text);
  return text;
}

void WriteCached(const wchar_t* key, const wchar_t* name, const CStringW& text) {
  RegWriteValue(key, name, text, true, HKEY_LOCAL_MACHINE);
}

TWarrantyInfo AskWarrantyService(const std::string& accessToken) {
  TWarrantyInfo warranty;
  // The record tells what was learnt: a failed exchange leaves it empty.
  GetDriverManager().SyncWarranty(accessToken, &warranty);
  return warranty;
}

}  // namespace

bool GetProductDate(CStringW& out, bool force, const std::string& accessToken, bool cacheOnly) {
  if (!force) {
    const CStringW cached = ReadCached(kWarrantyKey, L"ProductDate");
    if (!cached.IsEmpty()) {
      out = cached;
      return true;
    }
    if (cacheOnly) return false;
  }

  const TWarrantyInfo warranty = AskWarrantyService(accessToken);
  if (warranty.err_code != 0) return false;
  if (!warranty.LaborStartDate.IsEmpty()) {
    WriteCached(kWarrantyKey, L"WarrantyStartDate", warranty.LaborStartDate.Left(kDateLength));
  }
  if (!warranty.LaborEndDate.IsEmpty()) {
    WriteCached(kWarrantyKey, L"WarrantyEndDate", warranty.LaborEndDate.Left(kDateLength));
  }
  if (warranty.ProductDate.IsEmpty()) return false;
  out = warranty.ProductDate.Left(kDateLength);
  WriteCached(kWarrantyKey, L"ProductDate", out);
  return true;
}

bool GetWarrantyDates(CStringW& start, CStringW& end, const std::string& accessToken, bool force) {
  const CStringW cachedSerial = ReadCached(kSuiteKey, L"MachineSN");
  const CStringW serial = GetSerialNumber();
  if (!cachedSerial.IsEmpty() && cachedSerial.EqualsNoCase(serial)) {
    const CStringW cachedEnd = ReadCached(kWarrantyKey, L"WarrantyEndDate");
    const CStringW cachedStart = ReadCached(kWarrantyKey, L"WarrantyStartDate");
    if (!cachedStart.IsEmpty() && !cachedEnd.IsEmpty()) {
      start = cachedStart;
      end = cachedEnd;
      if (!force) return true;
    }
  }

  const TWarrantyInfo warranty = AskWarrantyService(accessToken);
  if (warranty.err_code != 0 || warranty.LaborStartDate.IsEmpty() || warranty.LaborEndDate.IsEmpty()) return false;
  start = warranty.LaborStartDate.Left(kDateLength);
  end = warranty.LaborEndDate.Left(kDateLength);
  WriteCached(kWarrantyKey, L"WarrantyEndDate", end);
  WriteCached(kWarrantyKey, L"WarrantyStartDate", start);
  WriteCached(kSuiteKey, L"MachineSN", serial);
  if (!warranty.ProductDate.IsEmpty())
    WriteCached(kWarrantyKey, L"ProductDate", warranty.ProductDate.Left(kDateLength));
  return true;
}

bool CDriverManager::SyncWarranty(std::string accessToken, TWarrantyInfo* warranty) try {
  const auto answer = SendForAnswer(BuildWarrantyRequest(accessToken));
  return answer && ParseWarrantyResult(*answer, warranty) == 0;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

CRefPtr<CHttpWebRequest> BuildWarrantyRequest(const std::string& accessToken) {
  const TServiceAddress address =
      ResolveAddress("Warranty", BuiltInAddress("warranty", L"/api/v2/ProductWarranty/pc", TApiInfo::kPost));
  Json::Value body;
  body["access_token"] = accessToken;
  body["sn"] = WideToUtf8(GetSerialNumber());
  return MakeJsonRequest(address, body);
}

int32_t ParseWarrantyResult(const std::string& answer, TWarrantyInfo* out) {
  const auto root = CJsonView::Parse(answer);
  if (!root) return 1;
  out->err_code = (*root)["err_code"].AsInt().value_or(0);
  const CJsonView first = (*root)["data"].At(0);
  if (first.IsNull()) return 0;
  out->ProductDate = WideMember(first, "ProductDate");
  out->Name = WideMember(first, "Name");
  out->LaborStartDate = WideMember(first, "LaborStartDate");
  out->LaborEndDate = WideMember(first, "LaborEndDate");
  out->WarrantyStartDate = WideMember(first, "WarrantyStartDate");
  out->WarrantyEndDate = WideMember(first, "WarrantyEndDate");
  out->OnSiteStartDate = WideMember(first, "OnSiteStartDate");
  out->OnSiteEndDate = WideMember(first, "OnSiteEndDate");
  return 0;
}
