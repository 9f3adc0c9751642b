#include "asynchttp/http/HttpClientSession.h"

#include <memory>
#include <new>

#include "Common/text/Convert.h"
#include "Common/text/CredentialMask.h"
#include "Common/text/StringUtils.h"

std::atomic<int> g_dwDefaultAccessType = INTERNET_OPEN_TYPE_PRECONFIG;

namespace tdwutil {

namespace {

constexpr int kMaxPasses = 5;
constexpr int kBodyCapacity = 102400;
constexpr DWORD kTimeoutMs = 30000;
constexpr DWORD kDataWaitMs = 5000;
constexpr DWORD kPollMs = 100;
constexpr DWORD kRetryDelayMs = 100;
constexpr DWORD kReplaceHeader = HTTP_ADDREQ_FLAG_REPLACE;

constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_FORMS_SUBMIT;
// Certificates are checked by WinInet's defaults, which nothing here relaxes.
constexpr DWORD kSecureFlags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_SECURE;

bool IsRedirect(int status) { return status == 301 || status == 302 || status == 303; }

// Answers that have no body by definition.
bool HasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

}  // namespace

CHttpClientSession::CHttpClientSession()
    : m_accessType(g_dwDefaultAccessType.load()), m_headers(new CHttpResponseHeaders) {
  m_body.reserve(kBodyCapacity);
}

CHttpClientSession::~CHttpClientSession() { Close(); }

void CHttpClientSession::ClearParams() { m_fields.clear(); }

void CHttpClientSession::AddParam(const CStringW& name, const CStringW& value) {
  m_fields.push_back({WideToUtf8(name), WideToUtf8(UrlEncode(value)), kHttpFieldPair});
}

void CHttpClientSession::AddParam(const CStringW& name, unsigned value) {
  m_fields.push_back({WideToUtf8(name), WideToUtf8(UIntToWide(value)), kHttpFieldPair});
}

void CHttpClientSession::AddFile(const CStringW& name, const CStringW& fileName, const void* data, int size,
                                 const CStringW& contentType) {
  THttpFilePart& part = m_files.emplace_back();
  part.name = name;
  part.fileName = fileName;
  part.contentType = contentType;
  if (data && size > 0) part.bytes.assign(static_cast<const char*>(data), size);
  part.data = part.bytes.data();
  part.size = static_cast<int>(part.bytes.size());
}

void CHttpClientSession::AddRawBody(const std::string& text) {
  m_fields.push_back({std::to_string(GetTickCount()), text, kHttpFieldRaw});
}

void CHttpClientSession::AddRawBody(const CStringW& text) { AddRawBody(WideToUtf8(text)); }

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

void CHttpClientSession::GetFormBody(std::string& out) { out = BuildFormBody(m_fields); }

// The body as it is sent, a request's own ready-made one included, with every credential masked.
void CHttpClientSession::GetFormBodyForLog(std::string& out) {
  GetFormBody(out);
  out = WideToUtf8(MaskCredentials(Utf8ToWide(out)));
}

void CHttpClientSession::GetMultipartBody(std::string& out, const CStringW& boundary) {
  out = BuildMultipartBody(m_fields, m_files, boundary);
}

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
  m_url = url;
  CStringW current = url;
  bool retried = false;
  bool success = false;
  for (int pass = 1;;) {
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
    for (const DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
      DWORD timeout = kTimeoutMs;
      InternetSetOptionW(m_internet.Get(), option, &timeout, sizeof(timeout));
    }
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
  if (!m_connection || InternetAttemptConnect(0) != ERROR_SUCCESS) return false;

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
  return static_cast<bool>(m_request);
}

bool CHttpClientSession::SendByMethod(const CStringW& path, int method) {
  try {
    switch (method) {
      case kHttpPost: return RequestPost(path);
      case kHttpMultipart: return RequestMultipart(path);
      default: return RequestGet(path);
    }
  } catch (...) {
    // The read that follows tells what reached the server.
    return true;
  }
}

// A line that would only be added if new is left out when the header is set already; no failure.
bool CHttpClientSession::AddRequestHeader(const CStringW& line, DWORD flags) {
  return HttpAddRequestHeadersW(RequestHandle(), line, static_cast<DWORD>(-1), flags) ||
         (flags & HTTP_ADDREQ_FLAG_ADD_IF_NEW);
}

bool CHttpClientSession::AddRequestHeaders(bool stopAtFailure) {
  bool all = AddRequestHeader(m_strAcceptType, kReplaceHeader);
  if (!all && stopAtFailure) return false;
  for (const auto& [line, flags] : m_vRequestHeader) {
    if (!AddRequestHeader(line, flags)) {
      if (stopAtFailure) return false;
      all = false;
    }
  }
  return all;
}

// Over HTTPS the first send may meet a connection that the server has just dropped.
bool CHttpClientSession::SendWithRetry(const std::string& body) {
  for (int attempt = 0;; ++attempt) {
    SetLastError(0);
    if (HttpSendRequestW(RequestHandle(), m_contentType, static_cast<DWORD>(m_contentType.GetLength()),
                         const_cast<char*>(body.data()), static_cast<DWORD>(body.size()))) {
      return true;
    }
    if (!m_https || attempt > 0) return false;
    Sleep(kRetryDelayMs);
    if (IsClosed()) return false;
  }
}

bool CHttpClientSession::RequestGet(const CStringW& path) {
  const wchar_t* acceptTypes[] = {L"*/*", nullptr};
  if (!OpenRequest(false, path, acceptTypes) || !AddRequestHeaders(true)) return false;
  std::string body;
  if (m_sendFormWithGet) GetFormBody(body);
  return SendWithRetry(body);
}

bool CHttpClientSession::RequestPost(const CStringW& path) {
  const wchar_t* acceptTypes[] = {L"*/*", nullptr};
  if (!OpenRequest(true, path, acceptTypes)) return false;
  std::string body;
  GetFormBody(body);
  AddHeader(FormatText(L"Content-Length: %u\r\n", static_cast<unsigned>(body.size())), kAddHeaderIfNew);
  AddRequestHeaders(false);
  return SendWithRetry(body);
}

bool CHttpClientSession::RequestMultipart(const CStringW& path) {
  const CStringW typeHeader = FormatText(L"Content-Type: multipart/form-data; boundary=%s\r\n", m_boundary);
  std::string body;
  GetMultipartBody(body, m_boundary);
  const wchar_t* acceptTypes[] = {L"*/*", nullptr};
  if (!OpenRequest(true, path, acceptTypes)) return false;

  const HINTERNET request = RequestHandle();
  const CStringW lengthHeader = FormatText(L"Content-Length: %u\r\n", static_cast<unsigned>(body.size()));
  if (!HttpAddRequestHeadersW(request, m_strAcceptType, static_cast<DWORD>(-1), kReplaceHeader) ||
      !HttpAddRequestHeadersW(request, typeHeader, static_cast<DWORD>(-1), kAddHeaderIfNew) ||
      !HttpAddRequestHeadersW(request, lengthHeader, static_cast<DWORD>(-1), kAddHeaderIfNew)) {
    return false;
  }
  for (const auto& [line, flags] : m_vRequestHeader) {
    if (!AddRequestHeader(line, flags)) return false;
  }

  INTERNET_BUFFERSW buffers{};
  buffers.dwStructSize = sizeof(buffers);
  // Windows takes the length from the header; Wine replaces the header with this total.
  buffers.dwBufferTotal = static_cast<DWORD>(body.size());
  for (int attempt = 0;; ++attempt) {
    SetLastError(0);
    if (HttpSendRequestExW(request, &buffers, nullptr, HSR_INITIATE, 0)) break;
    if (!m_https || attempt > 0) return false;
    Sleep(kRetryDelayMs);
    if (IsClosed()) return false;
  }
  DWORD written = 0;
  return InternetWriteFile(request, body.data(), static_cast<DWORD>(body.size()), &written) &&
         HttpEndRequestW(request, nullptr, HSR_INITIATE, 0);
}

void CHttpClientSession::WaitForData() const {
  const DWORD start = GetTickCount();
  for (DWORD available = 0; !InternetQueryDataAvailable(RequestHandle(), &available, 0, 0);) {
    // Unsigned subtraction survives the wrap of the tick count.
    if (IsClosed() || GetTickCount() - start >= kDataWaitMs) return;
    Sleep(kPollMs);
  }
}

bool CHttpClientSession::ReadHeaders(char* buffer, int size) {
  ZeroMemory(buffer, size);
  DWORD length = static_cast<DWORD>(size - 1);
  if (!HttpQueryInfoW(RequestHandle(), HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr)) return false;
  m_rawHeaders = CStringW(reinterpret_cast<const wchar_t*>(buffer), static_cast<int>(length / sizeof(wchar_t)));
  if (m_headers->Parse(RequestHandle(), m_rawHeaders)) return true;
  // A server that closed or reset without a status line, or sent garbage, gave no answer: a status of
  // its own would pass for an HTTP error.
  SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
  return false;
}

bool CHttpClientSession::IsShortBody(int64_t received) const {
  const THttpContentLength promised = m_headers->GetContentLength();
  return promised.known && received < promised.length && !HasNoBody(GetStatus());
}

bool CHttpClientSession::ReadResponse(int) {
  WaitForData();
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBodyCapacity]);
  if (!buffer) return false;

  m_body.clear();
  for (DWORD count = 0;; m_body.append(buffer.get(), count)) {
    if (!InternetReadFile(RequestHandle(), buffer.get(), kBodyCapacity, &count)) return false;
    if (count == 0) break;
  }
  if (!ReadHeaders(buffer.get(), kBodyCapacity)) return false;
  if (IsShortBody(static_cast<int64_t>(m_body.size()))) {
    SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
    return false;
  }
  return true;
}

int CHttpClientSession::ReadChunk(std::string& chunk) {
  if (m_readBuffer.Size() == 0 && !m_readBuffer.Resize(m_chunkSize)) return -1;
  ZeroMemory(m_readBuffer.Data(), m_readBuffer.Size());
  DWORD count = 0;
  if (!InternetReadFile(RequestHandle(), m_readBuffer.Data(), static_cast<DWORD>(m_readBuffer.Size()), &count)) {
    return -1;
  }
  chunk.append(m_readBuffer.Data(), count);
  if (!m_rawHeaders.IsEmpty()) return static_cast<int>(count);

  if (!ReadHeaders(m_readBuffer.Data(), m_readBuffer.Size())) return -1;
  if (IsRedirect(GetStatus())) {
    chunk.clear();
    return 0;
  }
  return static_cast<int>(count);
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
