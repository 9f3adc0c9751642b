#include "asynchttp/http/HttpWebRequest.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "Common/suite/HostServices.h"
#include "Common/system/Files.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/text/CredentialMask.h"
#include "asynchttp/async/LibBizUIThread.h"
#include "asynchttp/async/LibThread.h"

namespace {

bool IsSuccess(int status) { return status >= 200 && status < 300; }

// The first byte of a "bytes FIRST-LAST/TOTAL" range; -1 without one.
int64_t QueryRangeStart(HINTERNET request) {
  wchar_t text[256] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_RANGE, text, &size, nullptr)) return -1;
  const wchar_t* digits = wcspbrk(text, L"0123456789");
  return digits ? _wtoi64(digits) : -1;
}

int64_t FileSize(HANDLE file, int64_t otherwise) {
  LARGE_INTEGER size;
  return GetFileSizeEx(file, &size) ? size.QuadPart : otherwise;
}

// The shell creates folders only for a full path.
CStringW FullFolderOf(const CStringW& path) {
  wchar_t full[MAX_PATH] = {};
  wchar_t* fileName = nullptr;
  const DWORD length = GetFullPathNameW(path, MAX_PATH, full, &fileName);
  if (length == 0 || length >= MAX_PATH || !fileName) return {};
  return CStringW(full, static_cast<int>(fileName - full));
}

}  // namespace

CHttpWebRequest::CHttpWebRequest(const CStringW& url) { m_strRequestURL = url; }

// A callback that is still held here was never given its final result, so nobody else frees it.
CHttpWebRequest::~CHttpWebRequest() { delete m_callback; }

void CHttpWebRequest::GetFormBody(std::string& out) {
  if (m_postData.empty()) {
    CWebRequest::GetFormBody(out);
  } else {
    out = m_postData;
  }
}

bool CHttpWebRequest::Send() {
  // The receiver's result may hold the last other reference and free it during the delivery.
  const CRefPtr<CHttpWebRequest> alive = m_self.Lock();
  const bool ok = DoRequest();
  if (IHostServices* const host = g_pHostServices.load()) host->FireEvent({L"HttpRequestComplete", ok ? 1 : 0, 0});
  return ok;
}

bool CHttpWebRequest::SendAsync(tdwutil::IAsyncCallback* callback) {
  if (m_strRequestURL.IsEmpty()) {
    auto result = std::make_unique<tdwutil::CAsyncResult>(tdwutil::CAsyncResult::kFailed);
    result->value = THttpResponseResult{kHttpNotSent, 1, {}};
    if (callback) {
      callback->autoDelete = true;
      callback->OnResult(result.release());
    }
    return false;
  }

  m_callback = callback;
  // The worker's call owns a reference, so the request outlives a caller that lets go at once.
  if (tdwutil::StartAsyncCall(tdwutil::MakeAsyncMemFun(this, &CHttpWebRequest::RunAsync, m_self.Lock()))) {
    return true;
  }
  // The receiver still learns the outcome.
  LOG_ERROR(L"could not start the request's thread, error:%d", static_cast<int>(::GetLastError()));
  THttpResponseResult result{kHttpNotSent, GetStatus(), m_self.Lock()};
  OnRequestComplete(result);
  return false;
}

void CHttpWebRequest::RunAsync(const CRefPtr<CHttpWebRequest>& /*keepAlive*/) { Send(); }

bool CHttpWebRequest::DoRequest() {
  if (m_downloadMode) AddHeader(FormatText(L"Range:bytes=%I64d-", m_rangeStart), tdwutil::kAddHeaderIfNew);
  const CStringW url = MaskCredentials(m_strRequestURL);
  LOG_INFO(L"start HTTP request:%s", url);

  bool ok = false;
  try {
    ok = Request();
  } catch (...) {
    ok = false;
  }
  THttpResponseResult result{kHttpNotSent, GetStatus(), m_self.Lock()};

  switch (LimitReached()) {
    case EHttpLimit::kNone: break;
    case EHttpLimit::kBodyCeiling:
      LOG_ERROR(L"http answer longer than its limit of %I64u bytes, dropped, address:%s", BodyCeiling(), url);
      break;
    case EHttpLimit::kDeadline:
      LOG_ERROR(L"http exchange not done within its limit of %u ms, address:%s", GetLimits().deadlineMs, url);
      break;
    case EHttpLimit::kUnreadableLength:
      LOG_ERROR(L"http answer with an unreadable length, dropped, address:%s", url);
      break;
  }
  if (ok && IsSuccess(result.status)) {
    result.result = kHttpSucceeded;
    LOG_INFO(L"http request successed:%s", url);
  } else if (ok) {
    result.result = kHttpErrorStatus;
    ok = false;
    LOG_ERROR(L"http request failed，address:%s,code：%d, error:%d", url, result.status, GetLastError());
  } else {
    LOG_ERROR(L"http request failled，address:%s,code：%d error:%d", url, result.status, GetLastError());
  }

  if (m_callback)
    RunOnUIThread(tdwutil::MakeAsyncMemFun(this, &CHttpWebRequest::OnRequestComplete, result), false, false);
  return ok;
}

// The result record, in the deferred call, keeps this request alive for as long as the call waits.
void CHttpWebRequest::OnRequestComplete(THttpResponseResult& result) {
  tdwutil::IAsyncCallback* const callback = std::exchange(m_callback, nullptr);
  if (!callback) return;
  if (IsCancelled()) {
    delete callback;
    return;
  }
  auto delivered = std::make_unique<tdwutil::CAsyncResult>(tdwutil::CAsyncResult::kSucceeded);
  delivered->value = result;  // Code 0 for every outcome: the record tells.
  callback->autoDelete = true;
  callback->OnResult(delivered.release());
  Cancel();  // The session is closed already; this marks the request finished.
}

bool CHttpWebRequest::ReadResponse(int unused) {
  if (!m_downloadMode) return CWebRequest::ReadResponse(unused);
  WaitForData();
  // The length itself serves only the progress, which reads it from the parsed headers.
  uint64_t promised = 0;
  return ReadFraming(promised) && ReadResponseStream();
}

bool CHttpWebRequest::ReadResponseStream() {
  if ((!m_callback && !m_file) || IsCancelled()) return false;
  bool first = true;
  // One text for every chunk that goes to the file: its room is taken once, not for each chunk.
  std::string chunk;
  for (int64_t received = 0;; chunk.clear()) {
    const int count = ReadChunk(chunk);
    if (count < 0) return false;
    if (count == 0) {
      if (!IsSuccess(GetStatus()) || !IsShortBody(received)) return true;
      SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
      return false;
    }
    if (!IsSuccess(GetStatus())) return false;
    if (first && !CheckFirstAnswer()) return false;
    first = false;
    received += count;
    if (const uint64_t ceiling = BodyCeiling(); ceiling && static_cast<uint64_t>(received) > ceiling) {
      ReachLimit(EHttpLimit::kBodyCeiling, ERROR_FILE_TOO_LARGE);
      return false;
    }
    if (m_callback) {
      DeliverChunk(std::move(chunk));
    } else {
      if (!WriteChunk(chunk)) return false;
      ReportProgress();
    }
    if (IsCancelled()) return false;
  }
}

// A server that ignores the range sends the whole file, and one that answers another range than asked
// would leave a hole or an overlap.
bool CHttpWebRequest::CheckFirstAnswer() {
  if (GetStatus() == 206) return QueryRangeStart(RequestHandle()) == m_rangeStart;
  if (m_rangeStart == 0) return true;

  LARGE_INTEGER start{};
  if (!SetFilePointerEx(m_file.Get(), start, nullptr, FILE_BEGIN) || !SetEndOfFile(m_file.Get())) return false;
  m_rangeStart = 0;
  m_done = 0;
  return true;
}

uint64_t CHttpWebRequest::BodyCeiling() const {
  const uint64_t asked = GetLimits().maxBodyBytes;
  return asked || m_downloadMode ? asked : kMaxAnswerBytes;
}

// The callback stays listed with its owner until the final delivery, which follows the last chunk.
void CHttpWebRequest::DeliverChunk(std::string chunk) {
  auto delivered = std::make_unique<tdwutil::CAsyncResult>(tdwutil::CAsyncResult::kSucceeded);
  delivered->value = THttpResponseResult{kHttpChunk, 0, m_self.Lock()};
  delivered->data = std::move(chunk);
  m_callback->autoDelete = false;
  m_callback->OnResult(delivered.release());
}

bool CHttpWebRequest::WriteChunk(const std::string& chunk) {
  DWORD written = 0;
  return WriteFile(m_file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr) &&
         written == chunk.size();
}

void CHttpWebRequest::ReportProgress() {
  m_done = FileSize(m_file.Get(), m_done);
  if (!m_progress) return;
  const THttpContentLength length = GetResponseHeaders()->GetContentLength();
  // A length near the end of 63 bits, beside what the file had already, would pass them.
  const bool counted = length.known && length.length <= INT64_MAX - m_rangeStart;
  const int64_t total = counted ? m_rangeStart + length.length : 0;
  if (m_done < total) m_progress(m_done, total);
}

bool CHttpWebRequest::DownloadToFile(const CStringW& path, bool resume) {
  const CStringW folder = FullFolderOf(path);
  if (!folder.IsEmpty()) CreateFolderTree(folder);

  m_file.Reset(CreateFileW(path, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!m_file) {
    const DWORD error = ::GetLastError();
    // The file is not ours to delete: another program may hold it open.
    LOG_ERROR(L"文件创建失败:%s result:%d error:%d", path, static_cast<int>(HRESULT_FROM_WIN32(error)),
              static_cast<int>(error));
    return false;
  }

  m_rangeStart = 0;
  m_downloadMode = true;
  LARGE_INTEGER position{};
  if (resume) {
    m_rangeStart = FileSize(m_file.Get(), 0);
    position.QuadPart = m_rangeStart;
  }
  // Without resume no byte of an older, longer file may remain.
  bool ok = SetFilePointerEx(m_file.Get(), position, nullptr, FILE_BEGIN) && (resume || SetEndOfFile(m_file.Get()));
  m_done = m_rangeStart;

  ok = ok && Send();
  // Bytes that never reach the disk are bytes missing from the file.
  ok = FlushFileBuffers(m_file.Get()) && ok;
  m_file.Reset();

  if (!ok && !resume) DeleteFileForce(path);
  return ok;
}
