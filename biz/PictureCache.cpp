#include "biz/PictureCache.h"

#include "Common/crypto/Digests.h"
#include "Common/system/Files.h"
#include "Common/system/Folders.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/LocalFiles.h"

namespace {

// The text after the last backslash, or else after the last slash; the whole text without either.
CStringW LastSegment(const CStringW& url) {
  int separator = url.ReverseFind(L'\\');
  if (separator < 0) separator = url.ReverseFind(L'/');
  return url.Mid(separator + 1);
}

bool IsHad(const CStringW& path, uint64_t ceiling) {
  const uint64_t size = GetFileSize64(path);
  return size != 0 && (ceiling == 0 || size <= ceiling);
}

// Where this download of the picture lands until it is whole. Two callers that want one picture at once
// each write a file of their own, since one that opened the other's would empty it and hold it open
// through its rename. A thread runs one download at a time, and no two running threads share an id.
CStringW PartialPath(const CStringW& path) {
  return FormatText(L"%s.%lu-%lu.part", path, GetCurrentProcessId(), GetCurrentThreadId());
}

}  // namespace

CStringW PictureFileName(const CStringW& url, EPictureName naming) {
  if (naming == EPictureName::kFromUrl) {
    CStringW name = LastSegment(url);
    if (IsPlainFileName(name)) return name;
  }
  return Md5Hex(url) + L".png";
}

CStringW FetchPicture(const CStringW& folder, const CStringW& url, EPictureName naming, int attempts,
                      const THttpLimits& limits) {
  if (!folder.IsEmpty() && !IsDirectory(folder)) CreateFolderTree(folder);
  const CStringW path = JoinPath(folder, PictureFileName(url, naming));
  for (int attempt = 0; attempt < attempts && !IsHad(path, limits.maxBodyBytes); ++attempt) {
    // A download lands under another name, so that what a host that ends during it leaves is never taken
    // for the picture, and then replaces what stands under the picture's name. Nothing is deleted before:
    // another caller may just have put its whole picture there. A rename that fails may have met such a
    // picture, which its caller holds open: that picture is as good as this one, so the test below decides.
    const CStringW part = PartialPath(path);
    if (HttpDownloadFile(false, url, part, {}, limits) && !MoveFileExW(part, path, MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileForce(part);
    }
  }
  return IsHad(path, limits.maxBodyBytes) ? path : CStringW();
}
