#include "asynchttp/http/HttpRequests.h"

#include <climits>
#include <memory>

#include "Common/system/Files.h"

namespace {

constexpr wchar_t kDefaultContentType[] = L"application/oct-stream";

bool SendForAnswer(CHttpWebRequest& request, std::string& answer) {
  const bool ok = request.Send();
  answer = request.GetResponseBody();
  return ok;
}

}  // namespace

CRefPtr<CHttpWebRequest> CreateHttpWebRequest(const CStringW& url, int method) {
  CRefPtr<CHttpWebRequest> request(new CHttpWebRequest(url));
  request->SetSelf(request);
  request->SetMethod(method);
  return request;
}

bool HttpRequestText(const CStringW& url, const CStringW& contentType, int32_t* status, const std::string& body,
                     std::string& answer, int method) {
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, method);
  request->SetContentType(contentType);
  if (!body.empty()) request->SetPostData(body);
  const bool ok = SendForAnswer(*request, answer);
  if (status && request->GetResponseHeaders()) *status = request->GetStatus();
  return ok;
}

bool HttpGetOrPost(const CStringW& url, const CStringW& contentType, int32_t* status, const std::string& body,
                   std::string& answer, bool get) {
  return HttpRequestText(url, contentType, status, body, answer, get ? tdwutil::kHttpGet : tdwutil::kHttpPost);
}

bool HttpGet(std::string& answer, const CStringW& url) {
  return HttpGetOrPost(url, kDefaultContentType, nullptr, "", answer, true);
}

bool HttpPostForm(const std::map<CStringW, CStringW>& fields, std::string& answer, const CStringW& url) {
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, tdwutil::kHttpPost);
  request->SetContentType(L"application/x-www-form-urlencoded");
  for (const auto& [name, value] : fields) request->AddParam(name, value);
  return SendForAnswer(*request, answer);
}

bool HttpPostFile(const std::map<CStringW, CStringW>& fields, std::string& answer, const CStringW& url,
                  const CStringW& path) {
  // A file that cannot be read is not sent without its part either.
  std::unique_ptr<char[]> bytes;
  uint64_t size = 0;
  if (!FileExists(path) || !ReadFileBytes(path, bytes, size) || size > INT_MAX) return false;

  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, tdwutil::kHttpGet);
  for (const auto& [name, value] : fields) request->AddParam(name, value);
  request->SetContentType(L"multipart/form-data");
  request->SetMethod(tdwutil::kHttpMultipart);
  request->AddFile(L"file", GetFileNamePart(path), bytes.get(), static_cast<int>(size), L"text/plain");
  bytes.reset();  // The part keeps a copy.
  return SendForAnswer(*request, answer);
}

bool HttpRequestWithHeaders(const CStringW& url, const CStringW& contentType, const std::vector<CStringW>& headers,
                            const std::string& body, std::string& answer, bool get) {
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, get ? tdwutil::kHttpGet : tdwutil::kHttpPost);
  request->SetContentType(contentType);
  if (!body.empty()) request->SetPostData(body);
  for (const CStringW& header : headers) request->AddHeader(header, tdwutil::kAddHeaderIfNew);
  return SendForAnswer(*request, answer);
}

bool HttpDownloadFile(bool resume, const CStringW& url, const CStringW& path, const THttpProgress& progress,
                      const THttpLimits& limits) {
  return DownloadUrlToFile(resume, url, path, progress, limits);
}

bool DownloadUrlToFile(bool resume, const CStringW& url, const CStringW& path, const THttpProgress& progress,
                       const THttpLimits& limits) {
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, tdwutil::kHttpGet);
  request->SetProgress(progress);
  request->SetLimits(limits);
  return request->DownloadToFile(path, resume);
}
