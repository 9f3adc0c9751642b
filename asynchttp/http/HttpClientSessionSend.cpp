#include "asynchttp/http/HttpClientSession.h"

namespace tdwutil {

namespace {

constexpr DWORD kRetryDelayMs = 100;
constexpr DWORD kReplaceHeader = HTTP_ADDREQ_FLAG_REPLACE;

}  // namespace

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
  m_deadline.AllowForUpload(body.size());
  for (int attempt = 0;; ++attempt) {
    if (!BeforeBlockingStep(RequestHandle())) return false;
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
  m_deadline.AllowForUpload(body.size());
  for (int attempt = 0;; ++attempt) {
    if (!BeforeBlockingStep(request)) return false;
    SetLastError(0);
    if (HttpSendRequestExW(request, &buffers, nullptr, HSR_INITIATE, 0)) break;
    if (!m_https || attempt > 0) return false;
    Sleep(kRetryDelayMs);
    if (IsClosed()) return false;
  }
  DWORD written = 0;
  return BeforeBlockingStep(request) &&
         InternetWriteFile(request, body.data(), static_cast<DWORD>(body.size()), &written) &&
         HttpEndRequestW(request, nullptr, HSR_INITIATE, 0);
}

}  // namespace tdwutil
