#include "asynchttp/http/HttpClientSession.h"

#include <algorithm>

#include "Common/text/Convert.h"

std::atomic<int> g_dwDefaultAccessType = INTERNET_OPEN_TYPE_PRECONFIG;

namespace tdwutil {

namespace {

constexpr int kMaxPasses = 5;
// The longest that one step (connecting, sending, each read) may wait.
constexpr DWORD kTimeoutMs = 30000;
// How often a deadline is looked at again once it is due, since the time that an upload earns moves it on.
constexpr DWORD kDeadlineRecheckMs = 1000;

constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_FORMS_SUBMIT;
// Certificates are checked by WinInet's defaults, which nothing here relaxes.
constexpr DWORD kSecureFlags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_SECURE;

// Deleting a timer waits for a call of it that is under way, which uses the session.
BOOL WINAPI DeleteTimerWaiting(HANDLE timer) { return DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE); }
using CTimerQueueTimer = CUniqueHandle<TNullHandleTraits<HANDLE, DeleteTimerWaiting>>;

}  // namespace

CHttpClientSession::CHttpClientSession()
    : m_accessType(g_dwDefaultAccessType.load()), m_headers(new CHttpResponseHeaders) {
  m_body.reserve(kBodyCapacity);
}

CHttpClientSession::~CHttpClientSession() { Close(); }

bool CHttpClientSession::AddHeader(const CStringW& header, DWORD flags) {
  CStringW line = header;
  line.Trim();
  if (line.FindOneOf(L"\r\n") >= 0) return false;
  m_vRequestHeader.emplace_back(line + L"\r\n", flags);
  return true;
}

void CHttpClientSession::ClearHeaders() { m_vRequestHeader.clear(); }

void CHttpClientSession::SetContentType(const CStringW& type) {
  m_contentType = FormatText(L"Content-Type: %s\r\n", type);
}

CStringW CHttpClientSession::GetResponseText() const { return Utf8ToWide(m_body); }

void CHttpClientSession::SplitUrl(const CStringW& url, CStringW& scheme, CStringW& host, int& port, CStringW& path) {
  const int schemeEnd = url.Find(L":/");
  scheme = schemeEnd >= 0 ? url.Left(schemeEnd) : CStringW(L"http");
  const CStringW rest = schemeEnd >= 0 ? url.Mid(schemeEnd + 3) : url;
  const int slash = rest.Find(L'/');
  host = slash >= 0 ? rest.Left(slash) : rest;
  path = slash >= 0 ? rest.Mid(slash) : CStringW();

  const int colon = host.Find(L':');
  if (colon >= 0) {
    port = _wtoi(host.Mid(colon + 1));
    host = host.Left(colon);
  } else {
    port = scheme.EqualsNoCase(L"https")  ? INTERNET_DEFAULT_HTTPS_PORT
           : scheme.EqualsNoCase(L"http") ? INTERNET_DEFAULT_HTTP_PORT
                                          : 0;
  }
}

bool CHttpClientSession::Request(const CStringW& url, int method, bool closeAfter) {
  m_limitReached = EHttpLimit::kNone;
  m_expired = false;
  m_deadline.Start(m_limits.deadlineMs);
  bool success = false;
  {
    // Without a timer the time-outs of each step still hold the exchange to its deadline, later.
    HANDLE timer = nullptr;
    const CTimerQueueTimer owner(CreateTimerQueueTimer(&timer, nullptr, OnDeadlineTimer, this, m_limits.deadlineMs,
                                                       kDeadlineRecheckMs, WT_EXECUTEDEFAULT)
                                     ? timer
                                     : nullptr);
    success = Exchange(url, method, closeAfter);
  }
  if (!success && m_limitReached == EHttpLimit::kNone && m_deadline.Passed()) {
    ReachLimit(EHttpLimit::kDeadline, ERROR_INTERNET_TIMEOUT);
  }
  return success;
}

// Once is enough: the handles that it closes cannot be opened again.
void CALLBACK CHttpClientSession::OnDeadlineTimer(void* session, BOOLEAN /*fired*/) {
  auto* const self = static_cast<CHttpClientSession*>(session);
  if (self->m_expired || !self->m_deadline.Passed()) return;
  const CScopedLock lock(self->m_lock);
  self->m_expired = true;
  self->CloseHandles();
}

void CHttpClientSession::ReachLimit(EHttpLimit limit, DWORD error) {
  m_limitReached = limit;
  m_lastError = static_cast<int>(error);
  SetLastError(error);
}

void CHttpClientSession::SetTimeouts(HINTERNET handle) const {
  // 0 would mean no time-out at all.
  const DWORD timeout = std::max<DWORD>(1, std::min(kTimeoutMs, m_deadline.RemainingMs()));
  for (const DWORD option :
       {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    DWORD value = timeout;
    InternetSetOptionW(handle, option, &value, sizeof(value));
  }
}

bool CHttpClientSession::BeforeBlockingStep(HINTERNET handle) {
  if (m_deadline.Passed()) {
    SetLastError(ERROR_INTERNET_TIMEOUT);
    return false;
  }
  SetTimeouts(handle);
  return true;
}

bool CHttpClientSession::Exchange(const CStringW& url, int method, bool closeAfter) {
  m_url = url;
  CStringW current = url;
  bool retried = false;
  bool success = false;
  for (int pass = 1;;) {
    if (m_expired || m_deadline.Passed()) break;
    if (IsClosed() || pass > kMaxPasses) return false;

    m_body.clear();
    m_rawHeaders.Empty();
    // Each answer starts from a record of its own, so a redirect's length never passes for the final one's.
    m_headers.Reset(new CHttpResponseHeaders);
    CStringW scheme, host, path;
    int port = 0;
    SplitUrl(current, scheme, host, port, path);
    if (scheme.EqualsNoCase(L"https")) m_https = true;
    if (!scheme.EqualsNoCase(L"https") && !scheme.EqualsNoCase(L"http")) return false;
    AddHeader(L"Host: " + host, kReplaceOrAddHeader);

    if (!Connect(host, port, nullptr, nullptr)) {
      m_lastError = kHttpErrorNoConnection;
      break;
    }
    if (SendByMethod(path, method)) {
      if (!ReadResponse(0)) {
        m_lastError = static_cast<int>(::GetLastError());
        break;
      }
      if (!IsRedirect(GetStatus())) {
        success = true;
        break;
      }
      // The caller's extra headers go too.
      m_vRequestHeader.clear();
      current = m_headers->GetLocation();
      CloseHandles();
      ++pass;
      m_sendFormWithGet = false;
    } else if (!retried) {
      // Perhaps the proxy settings are wrong for this machine, or the direct road is closed.
      retried = true;
      m_accessType =
          m_accessType == INTERNET_OPEN_TYPE_DIRECT ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_DIRECT;
      CloseHandles();
    } else {
      m_lastError = static_cast<int>(::GetLastError());
      break;
    }
  }
  if (closeAfter) Close();
  if (success && m_accessType != g_dwDefaultAccessType.load()) g_dwDefaultAccessType = INTERNET_OPEN_TYPE_DIRECT;
  return success;
}

bool CHttpClientSession::Connect(const CStringW& host, int port, const wchar_t* userName, const wchar_t* password) {
  const CScopedLock lock(m_lock);
  if (IsClosed()) return false;
  if (!m_internet) {
    m_internet.Reset(InternetOpenW(m_userAgent, m_accessType, nullptr, nullptr, 0));
    if (!m_internet) return false;
    SetTimeouts(m_internet.Get());
    // WinInet refuses to send while it believes itself offline.
    DWORD state = 0;
    DWORD size = sizeof(state);
    if (InternetQueryOptionW(nullptr, INTERNET_OPTION_CONNECTED_STATE, &state, &size) &&
        !(state & INTERNET_STATE_CONNECTED)) {
      INTERNET_CONNECTED_INFO connected{INTERNET_STATE_CONNECTED, 0};
      InternetSetOptionW(nullptr, INTERNET_OPTION_CONNECTED_STATE, &connected, sizeof(connected));
    }
  }
  if (m_connection) return true;
  if (host.IsEmpty()) return false;

  m_connection.Reset(InternetConnectW(m_internet.Get(), host, static_cast<INTERNET_PORT>(port), userName, password,
                                      INTERNET_SERVICE_HTTP, INTERNET_FLAG_NO_UI, 0));
  if (!m_connection) return false;
  // Windows hands the root's time-outs down to the handles below it; Wine takes them only from these.
  SetTimeouts(m_connection.Get());
  if (InternetAttemptConnect(0) != ERROR_SUCCESS) return false;

  DWORD flags = 0;
  wchar_t connectionName[1024] = {};
  if (InternetGetConnectedStateExW(&flags, connectionName, 1023, 0) || (flags & INTERNET_CONNECTION_CONFIGURED)) {
    return true;
  }
  m_lastError = kHttpErrorOffline;
  return false;
}

bool CHttpClientSession::OpenRequest(bool post, const CStringW& path, const wchar_t** acceptTypes) {
  const CScopedLock lock(m_lock);
  if (IsClosed()) return false;
  m_request.Reset();
  const DWORD flags = m_https ? kRequestFlags | kSecureFlags : kRequestFlags;
  m_request.Reset(HttpOpenRequestW(m_connection.Get(), post ? L"POST" : L"GET", path, L"HTTP/1.1",
                                   m_referrer.IsEmpty() ? nullptr : m_referrer.GetString(), acceptTypes, flags, 0));
  if (!m_request) return false;
  SetTimeouts(m_request.Get());
  return true;
}

bool CHttpClientSession::Close() {
  const CScopedLock lock(m_lock);
  m_closed = true;
  SetLastError(0);
  CloseHandles();
  return true;
}

void CHttpClientSession::CloseHandles() {
  const CScopedLock lock(m_lock);
  m_request.Reset();
  m_connection.Reset();
  m_internet.Reset();
}

}  // namespace tdwutil
