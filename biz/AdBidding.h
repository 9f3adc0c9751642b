#pragma once

#include <cstdint>

#include "Platform/CStringW.h"

// The ads that the advertising service chose by bidding for a position. Hosts read these records by
// layout, so the members keep their order, the unused texts too.

// An ad of a position's cache file.
struct TAseAdInfo {
  CStringW heading;
  CStringW picturePath;  // The local file of "adi", or its URL when it could not be had.
  CStringW landingPage;
  CStringW openWith;
  CStringW contentDifferentiation;
  CStringW desc;
  CStringW btn_desc;
  CStringW reserved[3];
};

// An ad of the fixed position, fetched and read at once.
struct TAdBidInfo {
  CStringW picturePath;  // The local file of "adi"; empty when it could not be had.
  CStringW reserved;
  CStringW landingPage;
  CStringW adUrl;
  CStringW openWith;
  CStringW targetTabTitle;
  CStringW heading;
  CStringW desc;
  CStringW nurl;
  CStringW reserved2;
  int32_t adId = 0;
  int32_t materialId = 0;
};
