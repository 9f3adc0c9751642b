#pragma once

#include <windows.h>

#include <wininet.h>

#include <cstdint>

#include "Platform/CStringW.h"

namespace tdwutil {

struct TContentLength {
  int64_t length = 0;
  bool known = false;
};

// What the session reads of a response's headers.
class CHttpResponseHeaders {
 public:
  virtual ~CHttpResponseHeaders() = default;

  void Parse(HINTERNET request, const CStringW& raw);

  TContentLength GetContentLength() const { return m_contentLength; }
  CStringW GetLocation() const { return m_location; }

  int m_status = 400;  // Until a status line is read.

 private:
  TContentLength m_contentLength;
  CStringW m_raw;
  CStringW m_location;
};

}  // namespace tdwutil
