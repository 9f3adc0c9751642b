#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Handle.h"
#include "asynchttp/async/RefPtr.h"
#include "asynchttp/http/WebRequest.h"

class CHttpWebRequest;

enum EHttpResult : int { kHttpSucceeded = 1, kHttpErrorStatus = 3, kHttpNotSent = 4, kHttpChunk = 5 };

// The outcome of one request, as its receivers see it.
struct THttpResponseResult {
  int result = kHttpNotSent;
  int status = 400;
  CRefPtr<CHttpWebRequest> request;  // Keeps the request, its body and headers alive for the receiver.
};

using THttpProgress = std::function<void(int64_t done, int64_t total)>;

// The request object of the library: made by CreateHttpWebRequest, filled, sent once, then read.
class CHttpWebRequest : public tdwutil::CWebRequest {
 public:
  explicit CHttpWebRequest(const CStringW& url);

  // A ready-made body, sent instead of the form fields by a POST and by a GET's first pass.
  void SetPostData(std::string body) { m_postData = std::move(body); }
  void SetProgress(THttpProgress progress) { m_progress = std::move(progress); }
  void SetSelf(const CRefPtr<CHttpWebRequest>& self) { m_self = self; }

  // True only for a 2xx answer.
  bool Send();
  // Streams the answer into the file; with resume, after the bytes that it holds already.
  bool DownloadToFile(const CStringW& path, bool resume);

  void GetFormBody(std::string& out) override;
  bool ReadResponse(int unused) override;

 private:
  bool DoRequest();
  bool ReadResponseStream();
  bool CheckFirstAnswer();
  bool WriteChunk(const std::string& chunk);
  void ReportProgress();

  int64_t m_rangeStart = 0;
  bool m_downloadMode = false;
  CRefPtr<CHttpWebRequest> m_self;  // From CreateHttpWebRequest until the request has run.
  std::string m_postData;
  THttpProgress m_progress;
  CFileHandle m_file;
  int64_t m_done = 0;
};
