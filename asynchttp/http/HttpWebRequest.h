#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Handle.h"
#include "asynchttp/async/AsyncCallback.h"
#include "asynchttp/async/EventObserver.h"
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
//
// Sent with SendAsync, the request runs on a worker thread of its own, which keeps it alive until its
// Send returns; the receiver's results hold it from then on. A request that is never sent goes with its
// last owner.
class CHttpWebRequest : public tdwutil::CWebRequest, public tdwutil::CEventObserver {
 public:
  explicit CHttpWebRequest(const CStringW& url);
  ~CHttpWebRequest() override;

  // A ready-made body, sent instead of the form fields by a POST and by a GET's first pass.
  void SetPostData(std::string body) { m_postData = std::move(body); }
  void SetProgress(THttpProgress progress) { m_progress = std::move(progress); }
  // The pointer that owns this request, which it names to its receivers. Set by CreateHttpWebRequest.
  void SetSelf(const CRefPtr<CHttpWebRequest>& self) { m_self = CWeakRefPtr<CHttpWebRequest>(self); }
  // With SendAsync: the body reaches the callback in chunks as it arrives (result kHttpChunk, the bytes
  // as the result's data), and not the response body. The final result follows them.
  void StreamToCallback() { m_downloadMode = true; }

  // True only for a 2xx answer.
  bool Send();
  // Sends on a worker thread; the callback gets the outcome there, code 0 with a THttpResponseResult,
  // and owns it. Without a URL the callback gets code 1 at once. Answers whether the thread started.
  bool SendAsync(tdwutil::IAsyncCallback* callback);
  // Streams the answer into the file; with resume, after the bytes that it holds already.
  bool DownloadToFile(const CStringW& path, bool resume);

  void GetFormBody(std::string& out) override;
  bool ReadResponse(int unused) override;

 private:
  bool DoRequest();
  void RunAsync(const CRefPtr<CHttpWebRequest>& keepAlive);
  void OnRequestComplete(THttpResponseResult& result);
  bool ReadResponseStream();
  bool CheckFirstAnswer();
  void DeliverChunk(std::string chunk);
  bool WriteChunk(const std::string& chunk);
  void ReportProgress();
  // The most bytes of the answer's body; 0 for none.
  uint64_t BodyCeiling() const;

  int64_t m_rangeStart = 0;
  bool m_downloadMode = false;
  CWeakRefPtr<CHttpWebRequest> m_self;
  tdwutil::IAsyncCallback* m_callback = nullptr;  // From SendAsync until the final delivery.
  std::string m_postData;
  THttpProgress m_progress;
  CFileHandle m_file;
  int64_t m_done = 0;
};
