#pragma once

#include "Platform/CStringW.h"

// The one store of the pictures that the services' answers point to. Each picture is a file in a folder
// of its user's choosing, fetched once and then used as it lies. A picture counts as had only when a
// non-empty file holds it: an empty one, left by an interrupted or empty download, is fetched again.

// How a picture's file is named after its URL.
enum class EPictureName {
  kHashed,   // Md5Hex of the URL and ".png".
  kFromUrl,  // The URL's last segment, or the hashed name when that is not a plain file name.
};

CStringW PictureFileName(const CStringW& url, EPictureName naming);

// The local path of the picture in the folder, which is made when missing. Unless a non-empty file is
// there, the picture is downloaded, in up to that many attempts. Empty when no non-empty file is there
// after the last attempt.
CStringW FetchPicture(const CStringW& folder, const CStringW& url, EPictureName naming, int attempts = 1);
