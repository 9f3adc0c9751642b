#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "asynchttp/http/HttpWebRequest.h"

// A new request for the URL and method (1 GET, 2 POST, 3 multipart POST).
CRefPtr<CHttpWebRequest> CreateHttpWebRequest(const CStringW& url, int method);

// Blocking calls on the caller's thread. Each answers true for a 2xx status and fills the answer with
// whatever body came, also after a failure.
bool HttpRequestText(const CStringW& url, const CStringW& contentType, int32_t* status, const std::string& body,
                     std::string& answer, int method);
bool HttpGetOrPost(const CStringW& url, const CStringW& contentType, int32_t* status, const std::string& body,
                   std::string& answer, bool get);
bool HttpGet(std::string& answer, const CStringW& url);
bool HttpPostForm(const std::map<CStringW, CStringW>& fields, std::string& answer, const CStringW& url);
// Sends nothing when the file cannot be read.
bool HttpPostFile(const std::map<CStringW, CStringW>& fields, std::string& answer, const CStringW& url,
                  const CStringW& path);
bool HttpRequestWithHeaders(const CStringW& url, const CStringW& contentType, const std::vector<CStringW>& headers,
                            const std::string& body, std::string& answer, bool get);
// Without a ceiling in the limits, a download takes as many bytes as the server sends within the deadline.
bool HttpDownloadFile(bool resume, const CStringW& url, const CStringW& path, const THttpProgress& progress,
                      const THttpLimits& limits = {});
bool DownloadUrlToFile(bool resume, const CStringW& url, const CStringW& path, const THttpProgress& progress,
                       const THttpLimits& limits = {});
