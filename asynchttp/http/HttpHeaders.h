#pragma once

#include <windows.h>

#include <wininet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/CStringW.h"

struct THttpCookie {
  CStringW name;
  CStringW value;
  CStringW path;
  CStringW domain;
  CStringW expires;
  CStringW maxAge;
  CStringW secure;    // The text after the attribute, usually empty.
  CStringW httpOnly;  // The same.
};

struct THttpContentLength {
  int64_t length = 0;
  bool known = false;
};

namespace tdwutil {

// What a response's headers said. A record describes one response: Parse starts it afresh, so the
// length or the Location of a redirect never passes for the final answer's.
class CHttpResponseHeaders {
 public:
  static constexpr int32_t kNoStatus = 400;

  CHttpResponseHeaders() = default;
  virtual ~CHttpResponseHeaders() = default;

  // From WinInet's queries on the answered request; a header that is missing, or whose text breaks
  // the line it came on, leaves its fields empty. False when the answer had no status line.
  bool Parse(HINTERNET request, const CStringW& rawHeaders);
  // One Set-Cookie text in the thread's ANSI code page. False when it holds no pair at all.
  static bool ParseCookie(const std::string& text, THttpCookie& out);
  // The length that an answer's Content-Length values give, one value for each of its headers, as
  // WinInet answers them (RFC 9112, 6.3). Each is a plain decimal number that fits in 63 bits, or a list
  // of such numbers, and all of them are the same. False when they are not: where the body ends cannot be
  // told. No value at all is a length that is not known.
  static bool ReadContentLength(const std::vector<CStringW>& values, THttpContentLength& out);
  // The same, from the answered request's headers.
  static bool QueryContentLength(HINTERNET request, THttpContentLength& out);

  THttpContentLength GetContentLength() const { return {contentLength, contentLengthKnown}; }
  CStringW GetLocation() const { return location; }

  int32_t status = kNoStatus;
  int64_t contentLength = 0;
  bool contentLengthKnown = false;
  std::vector<THttpCookie> cookies;  // In the order of their headers.
  CStringW rawHeaders;
  CStringW location;
  int32_t refreshSeconds = 0;
  CStringW refreshUrl;  // The second part as it stands, "url=" and all.
  int32_t refreshPresent = 0;
  CStringW contentType;  // Trimmed and in lower case.
  CStringW contentEncoding;
  CStringW contentDisposition;  // Trimmed.
  int64_t contentRangeTotal = 0;
};

}  // namespace tdwutil
