#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/CStringW.h"
#include "asynchttp/http/HttpWebRequest.h"

// Promotional content for the suite's windows: the privilege service's ads and advice, and the items that
// the business-information service offers this machine. Hosts read these records by layout.

// One entry of the privilege service's advice list; every member is the answer's value as text.
struct TAdviceItem {
  CStringW advise;
  CStringW type;
  CStringW time;
  CStringW url;
  CStringW index;
};

// One offered item; the texts are URL-decoded.
struct TBusinessInfo {
  CStringW picturePath;  // The local file of its picture; empty when it has none or it could not be had.
  CStringW adt;
  CStringW clickUrl;
  CStringW btn;
  CStringW describe;
};

// Empty without a host, or without the host's record for the ads.
CRefPtr<CHttpWebRequest> BuildPrivilegeADRequest();
// 0 when the answer is JSON, whatever it holds; 1 when not.
int32_t ParsePrivilegeADResult(const std::string& answer);

// Empty without a host.
CRefPtr<CHttpWebRequest> BuildPrivilegeAdviceRequest();
// 0 when the answer is JSON, whatever it holds; 1 when not. The items are appended to the caller's.
int32_t ParsePrivilegeAdviceResult(const std::string& answer, std::vector<TAdviceItem>* items);
