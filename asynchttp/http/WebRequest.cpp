#include "asynchttp/http/WebRequest.h"

namespace tdwutil {

bool CWebRequest::Request(const CStringW& url, int method) {
  m_strRequestURL = url;
  m_method = method;
  return Request();
}

bool CWebRequest::Request() {
  if (IsCancelled()) return false;
  SetLastError(0);
  return CHttpClientSession::Request(m_strRequestURL, m_method, true);
}

bool CWebRequest::Cancel() {
  const CScopedLock lock(m_lock);
  if (!m_cancelled.exchange(true)) Close();
  return true;
}

}  // namespace tdwutil
