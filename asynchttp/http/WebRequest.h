#pragma once

#include <atomic>

#include "asynchttp/http/HttpClientSession.h"

namespace tdwutil {

// A session for one URL and one method that sends once and may be cancelled from any thread.
class CWebRequest : public CHttpClientSession {
 public:
  bool Request(const CStringW& url, int method);
  bool Request();
  // Closes the handles, so that blocking calls on other threads fail. Always true.
  bool Cancel();

  bool IsCancelled() const { return m_cancelled.load(); }
  int GetMethod() const { return m_method; }
  void SetMethod(int method) { m_method = method; }

 protected:
  std::atomic<bool> m_cancelled = false;
  int m_method = kHttpGet;
  CStringW m_strRequestURL;
};

}  // namespace tdwutil
