#include "asynchttp/http/HttpHeaders.h"

namespace tdwutil {

namespace {

bool QueryText(HINTERNET request, DWORD query, CStringW& text) {
  wchar_t buffer[0x2000] = {};
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  if (!HttpQueryInfoW(request, query, buffer, &size, nullptr)) return false;
  text = buffer;
  return true;
}

}  // namespace

void CHttpResponseHeaders::Parse(HINTERNET request, const CStringW& raw) {
  m_raw = raw;
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    m_status = static_cast<int>(status);
  }
  CStringW text;
  if (QueryText(request, HTTP_QUERY_CONTENT_LENGTH, text)) m_contentLength = {_wtoi64(text), true};
  QueryText(request, HTTP_QUERY_LOCATION, m_location);
}

}  // namespace tdwutil
