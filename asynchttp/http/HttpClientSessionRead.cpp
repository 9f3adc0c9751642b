#include <algorithm>
#include <memory>
#include <new>

#include "asynchttp/http/HttpClientSession.h"

namespace tdwutil {

namespace {

constexpr DWORD kDataWaitMs = 5000;
constexpr DWORD kPollMs = 100;
// The most room that an answer without a length takes step by step; past it, the ceiling's room is taken.
constexpr uint64_t kSmallAnswerBytes = 1 << 20;

// Answers that have no body by definition.
bool HasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

// The answers whose end no Content-Length tells (RFC 9112, 6.3): those that have no body, and chunks,
// which carry lengths of their own.
bool LengthDoesNotFrame(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
      HasNoBody(static_cast<int>(status))) {
    return true;
  }
  wchar_t coding[64] = {};
  DWORD codingSize = sizeof(coding) - sizeof(wchar_t);
  return HttpQueryInfoW(request, HTTP_QUERY_TRANSFER_ENCODING, coding, &codingSize, nullptr) ||
         ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// The room for a body of `needed` bytes that has outgrown its room. Room follows what has arrived, since a
// server may promise what it never sends: it doubles, and takes the promised length once half of it has
// come. Doubling stops at half the promise, so that the promise's room is never taken beside more than
// that. Without a promise that fits, doubling stops at kSmallAnswerBytes, which a sound answer rarely
// passes, and the ceiling's room is taken: a string that doubled on would hold its old room and the new
// one at once.
uint64_t NextRoom(uint64_t needed, uint64_t room, uint64_t promised, uint64_t ceiling) {
  const uint64_t doubled = std::max(needed, 2 * room);
  if (promised >= needed && promised <= ceiling) {
    return 2 * needed >= promised ? promised : std::min(doubled, (promised + 1) / 2);
  }
  return doubled <= kSmallAnswerBytes ? doubled : ceiling;
}

// A string's own reserve takes at least twice its room, so room of an exact size takes a new string.
void Regrow(std::string& body, uint64_t room) {
  std::string grown;
  grown.reserve(static_cast<size_t>(room));
  grown.append(body);
  body.swap(grown);
}

}  // namespace

void CHttpClientSession::WaitForData() {
  const DWORD start = GetTickCount();
  for (DWORD available = 0;;) {
    if (!BeforeBlockingStep(RequestHandle()) || InternetQueryDataAvailable(RequestHandle(), &available, 0, 0)) return;
    // Unsigned subtraction survives the wrap of the tick count.
    if (IsClosed() || GetTickCount() - start >= kDataWaitMs) return;
    Sleep(kPollMs);
  }
}

// Fills the buffer, or reads to the end, as one read of WinInet would, in reads of no more than has
// arrived: Wine's WinInet waits to fill the buffer of a read, and no time-out ends that wait while a
// server trickles. So the deadline and a cancel are seen between the bytes.
bool CHttpClientSession::ReadArrived(char* buffer, DWORD size, DWORD& count) {
  count = 0;
  while (count < size) {
    if (!BeforeBlockingStep(RequestHandle())) return count > 0;
    DWORD arrived = size - count;
    if (InternetQueryDataAvailable(RequestHandle(), &arrived, 0, 0)) {
      if (arrived == 0) return true;  // The end.
      arrived = std::min(arrived, size - count);
    } else {
      arrived = size - count;  // The read tells.
    }
    DWORD read = 0;
    if (!InternetReadFile(RequestHandle(), buffer + count, arrived, &read)) return count > 0;
    if (read == 0) return true;
    count += read;
  }
  return true;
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

bool CHttpClientSession::ReadFraming(uint64_t& promised) {
  promised = 0;
  THttpContentLength length;
  if (CHttpResponseHeaders::QueryContentLength(RequestHandle(), length)) {
    if (length.known) promised = static_cast<uint64_t>(length.length);
    return true;
  }
  if (LengthDoesNotFrame(RequestHandle())) return true;
  ReachLimit(EHttpLimit::kUnreadableLength, ERROR_HTTP_INVALID_SERVER_RESPONSE);
  return false;
}

bool CHttpClientSession::IsShortBody(int64_t received) const {
  const THttpContentLength promised = m_headers->GetContentLength();
  return promised.known && received < promised.length && !HasNoBody(GetStatus());
}

bool CHttpClientSession::ReadResponse(int) {
  WaitForData();
  uint64_t promised = 0;
  if (!ReadFraming(promised)) return false;
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBodyCapacity]);
  if (!buffer) return false;

  const uint64_t ceiling = m_limits.maxBodyBytes ? m_limits.maxBodyBytes : kMaxAnswerBytes;
  m_body.clear();
  for (DWORD count = 0;; m_body.append(buffer.get(), count)) {
    if (!ReadArrived(buffer.get(), kBodyCapacity, count)) return false;
    if (count == 0) break;
    const uint64_t needed = m_body.size() + count;
    if (needed > ceiling) {
      std::string().swap(m_body);  // No answer, and its room goes back at once.
      ReachLimit(EHttpLimit::kBodyCeiling, ERROR_FILE_TOO_LARGE);
      return false;
    }
    if (needed > m_body.capacity()) Regrow(m_body, NextRoom(needed, m_body.capacity(), promised, ceiling));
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
  if (!ReadArrived(m_readBuffer.Data(), static_cast<DWORD>(m_readBuffer.Size()), count)) return -1;
  chunk.append(m_readBuffer.Data(), count);
  if (!m_rawHeaders.IsEmpty()) return static_cast<int>(count);

  if (!ReadHeaders(m_readBuffer.Data(), m_readBuffer.Size())) return -1;
  if (IsRedirect(GetStatus())) {
    chunk.clear();
    return 0;
  }
  return static_cast<int>(count);
}

}  // namespace tdwutil
