#pragma once

#include <windows.h>

#include <wininet.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Common/system/AutoBuffer.h"
#include "Common/system/CriticalSection.h"
#include "Platform/CStringW.h"
#include "Platform/Handle.h"
#include "asynchttp/async/RefPtr.h"
#include "asynchttp/http/HttpBody.h"
#include "asynchttp/http/HttpHeaders.h"
#include "asynchttp/http/HttpLimits.h"

// The WinInet open type that new sessions start with: INTERNET_OPEN_TYPE_PRECONFIG or _DIRECT. Once a
// session succeeds only with the other type, later sessions start direct.
extern std::atomic<int> g_dwDefaultAccessType;

namespace tdwutil {

using CInternetHandle = CUniqueHandle<TNullHandleTraits<HINTERNET, InternetCloseHandle>>;

enum EHttpMethod : int { kHttpGet = 1, kHttpPost = 2, kHttpMultipart = 3 };

// How AddHeader's line joins the request: WinInet's HTTP_ADDREQ_FLAG_* words.
constexpr DWORD kAddHeaderIfNew = HTTP_ADDREQ_FLAG_ADD_IF_NEW;
constexpr DWORD kReplaceOrAddHeader = HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD;

// The session's last error when no connection could be made, or when the machine counts as offline.
constexpr int kHttpErrorNoConnection = -4;
constexpr int kHttpErrorOffline = -1;

// One HTTP exchange over WinInet, following redirects. The body is collected from form fields, raw
// texts and files before the request is sent.
class CHttpClientSession {
 public:
  CHttpClientSession();
  CHttpClientSession(const CHttpClientSession&) = delete;
  CHttpClientSession& operator=(const CHttpClientSession&) = delete;
  virtual ~CHttpClientSession();

  virtual void ClearParams();
  virtual void AddParam(const CStringW& name, const CStringW& value);  // The value is percent-encoded.
  virtual void AddParam(const CStringW& name, unsigned value);
  virtual void AddFile(const CStringW& name, const CStringW& fileName, const void* data, int size,
                       const CStringW& contentType);
  virtual void AddRawBody(const std::string& text);
  virtual void AddRawBody(const CStringW& text);
  // False for a line with a line break inside, which would forge headers of its own.
  virtual bool AddHeader(const CStringW& header, DWORD flags);
  virtual void ClearHeaders();
  virtual bool Request(const CStringW& url, int method, bool closeAfter);
  virtual bool ReadResponse(int unused);
  // The bytes read, 0 at the end, -1 on error.
  virtual int ReadChunk(std::string& chunk);
  virtual const std::string& GetResponseBody() const { return m_body; }
  virtual CStringW GetRawHeaders() const { return m_rawHeaders; }
  virtual CStringW GetResponseText() const;
  virtual bool OpenRequest(bool post, const CStringW& path, const wchar_t** acceptTypes);
  virtual bool RequestPost(const CStringW& path);
  virtual bool RequestMultipart(const CStringW& path);
  virtual bool RequestGet(const CStringW& path);
  virtual void GetFormBody(std::string& out);
  virtual void GetFormBodyForLog(std::string& out);
  virtual void GetMultipartBody(std::string& out, const CStringW& boundary);

  bool Connect(const CStringW& host, int port, const wchar_t* userName, const wchar_t* password);
  bool SendByMethod(const CStringW& path, int method);
  CRefPtr<CHttpResponseHeaders> GetResponseHeaders() const { return m_headers; }
  int GetStatus() const { return m_headers ? m_headers->status : CHttpResponseHeaders::kNoStatus; }
  int GetLastError() const { return m_lastError; }

  // The limits of the next request; a test may shorten them.
  void SetLimits(const THttpLimits& limits) { m_limits = limits; }
  const THttpLimits& GetLimits() const { return m_limits; }
  // What ended the last request before its answer was whole, if anything did.
  EHttpLimit LimitReached() const { return m_limitReached; }

  // "Content-Type: TYPE\r\n", sent with every request but the multipart one.
  void SetContentType(const CStringW& type);

  bool Close();
  void CloseHandles();

  static void SplitUrl(const CStringW& url, CStringW& scheme, CStringW& host, int& port, CStringW& path);

 protected:
  // Polls until data can be read, the session is closed or five seconds have passed.
  void WaitForData();
  // True when the headers promise more bytes than arrived. WinInet reports a clean end when a server
  // closes early.
  bool IsShortBody(int64_t received) const;
  bool ReadHeaders(char* buffer, int size);
  bool ReadArrived(char* buffer, DWORD size, DWORD& count);
  // Before the first byte of the body: false when the answer has a body whose length cannot be read
  // (RFC 9112, 6.3), since nothing of what follows can then be told apart from it. The promised length
  // is 0 without one.
  bool ReadFraming(uint64_t& promised);
  // Closed, or out of time: either way nothing more is sent or read.
  bool IsClosed() const { return m_closed.load() || m_expired.load(); }
  // Before each blocking step: false once the deadline has passed. Otherwise no step may wait for longer
  // than the time that is left.
  bool BeforeBlockingStep(HINTERNET handle);
  void ReachLimit(EHttpLimit limit, DWORD error);
  CExchangeDeadline& Deadline() { return m_deadline; }
  HINTERNET RequestHandle() const { return m_request.Get(); }

  CCriticalSection m_lock;  // Guards opening and closing the handles, so a cancel may come from any thread.

 private:
  // The response body's first reservation, and the most that one read of a whole body takes.
  static constexpr int kBodyCapacity = 102400;
  static bool IsRedirect(int status) { return status == 301 || status == 302 || status == 303; }

  bool AddRequestHeader(const CStringW& line, DWORD flags);
  bool AddRequestHeaders(bool stopAtFailure);
  bool SendWithRetry(const std::string& body);
  bool Exchange(const CStringW& url, int method, bool closeAfter);
  void SetTimeouts(HINTERNET handle) const;
  // Closes the handles once the deadline has passed, which ends a blocking call that waits on them.
  static void CALLBACK OnDeadlineTimer(void* session, BOOLEAN fired);

  int m_lastError = 0;
  CInternetHandle m_internet;
  CInternetHandle m_connection;
  CInternetHandle m_request;
  CStringW m_userAgent = L"PC-WIN7";
  CStringW m_referrer;
  CStringW m_boundary = L"-----xz4BBcV-5C1C9B2B-95AC-4752-AF91-10B280A68D3B---";
  CStringW m_contentType = L"Content-Type: application/oct-stream\r\n";
  std::string m_body;
  CStringW m_rawHeaders;
  std::vector<THttpFormField> m_fields;
  std::vector<THttpFilePart> m_files;
  bool m_https = false;  // Stays set for every later pass, a redirect to plain HTTP included.
  int m_accessType;
  CRefPtr<CHttpResponseHeaders> m_headers;
  CAutoBuffer m_readBuffer;
  std::atomic<bool> m_closed = false;
  int m_chunkSize = 0x20000;
  CStringW m_url;
  CStringW m_strAcceptType = L"Accept: */*\r\n";
  std::vector<std::pair<CStringW, DWORD>> m_vRequestHeader;
  bool m_sendFormWithGet = true;  // Only the first pass of a GET carries the form.
  THttpLimits m_limits;
  CExchangeDeadline m_deadline;
  std::atomic<bool> m_expired = false;
  EHttpLimit m_limitReached = EHttpLimit::kNone;
};

}  // namespace tdwutil
