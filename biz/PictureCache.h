#pragma once

#include "Platform/CStringW.h"
#include "asynchttp/http/HttpLimits.h"

// The one store of the pictures that the services' answers point to. Each picture is a file in a folder
// of its user's choosing, fetched once and then used as it lies. A picture counts as had only when a
// non-empty file no larger than the ceiling holds it: an empty one, left by an empty download, and one
// over the ceiling, left by an older version of this code, are fetched again. A download that fails,
// passes the ceiling or the deadline leaves no file, and one under way is not yet the picture's. Callers
// that ask for one picture at once each download it, and each is answered with the picture.

// The services' pictures are icons, portraits and banners of some hundred kilobytes at most.
inline constexpr uint64_t kMaxPictureBytes = 8 << 20;
inline constexpr THttpLimits kPictureLimits{.deadlineMs = kExchangeDeadlineMs, .maxBodyBytes = kMaxPictureBytes};

// How a picture's file is named after its URL.
enum class EPictureName {
  kHashed,   // Md5Hex of the URL and ".png".
  kFromUrl,  // The URL's last segment, or the hashed name when that is not a plain file name.
};

CStringW PictureFileName(const CStringW& url, EPictureName naming);

// The local path of the picture in the folder, which is made when missing. Unless a non-empty file is
// there, the picture is downloaded, in up to that many attempts. Empty when no non-empty file is there
// after the last attempt.
CStringW FetchPicture(const CStringW& folder, const CStringW& url, EPictureName naming, int attempts = 1,
                      const THttpLimits& limits = kPictureLimits);
