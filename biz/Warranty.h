#pragma once

#include <cstdint>
#include <string>

#include "Platform/CStringW.h"
#include "asynchttp/http/HttpWebRequest.h"

// The warranty service's answer for this machine's serial number.
struct TWarrantyInfo {
  int32_t err_code = 0;
  CStringW ProductDate;
  CStringW Name;
  CStringW LaborStartDate;
  CStringW LaborEndDate;
  CStringW WarrantyStartDate;
  CStringW WarrantyEndDate;
  CStringW OnSiteStartDate;
  CStringW OnSiteEndDate;
};

// The machine's production date, from the registry cache unless forced, else from the warranty service,
// which fills the cache. With cacheOnly an empty cache answers false without asking. The date is
// unchanged on failure.
bool GetProductDate(CStringW& out, bool force, const std::string& accessToken, bool cacheOnly);

// The warranty's start and end, from the cache when it was fetched for this serial number.
bool GetWarrantyDates(CStringW& start, CStringW& end, const std::string& accessToken, bool force);

CRefPtr<CHttpWebRequest> BuildWarrantyRequest(const std::string& accessToken);
// 0 when the answer is JSON, 1 when not; the record is untouched then.
int32_t ParseWarrantyResult(const std::string& answer, TWarrantyInfo* out);
