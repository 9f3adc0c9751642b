#include "biz/LogUpload.h"

#include <map>

#include "Common/system/Files.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "asynchttp/http/HttpRequests.h"

namespace {

constexpr uint64_t kBytesPerMiB = 1'048'576;
constexpr char kRefused[] = "the file upload fail";  // The service's "err_msg" for a file it did not keep.
constexpr wchar_t kDumpZipEnding[] = L"dumps.zip";

bool EndsWithNoCase(const CStringW& text, const wchar_t* ending) {
  const int length = static_cast<int>(wcslen(ending));
  return text.GetLength() >= length && text.Right(length).EqualsNoCase(ending);
}

}  // namespace

bool UploadLogFile(const std::string& accessToken, const CStringW& url, const CStringW& zipPath) {
  if (GetFileSize64(zipPath) / kBytesPerMiB > kLargestLogUploadMiB) {
    LOG_INFO(L"文件大于5M，不予上传服务器");
    return false;
  }
  std::string answer;
  if (!HttpPostFile({{L"access_token", Utf8ToWide(accessToken)}}, answer, url, zipPath)) {
    LOG_ERROR(L"文件上传服务器请求失败!!!");
    return false;
  }
  const auto root = CJsonView::Parse(answer);
  if (!root) {
    LOG_ERROR(L"文件上传服务器上传失败：response返回值非json格式数据!!!");
    return false;
  }
  if ((*root)["err_msg"].Text() == kRefused) {
    LOG_ERROR(L"文件上传服务器上传失败!!!");
    return false;
  }
  if (EndsWithNoCase(zipPath, kDumpZipEnding)) DeleteFileForce(zipPath);
  return true;
}
