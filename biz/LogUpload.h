#pragma once

#include <cstdint>
#include <string>

#include "Platform/CStringW.h"

// The log service takes no zip of 6 MiB or more: 5 MiB and whatever fits below the next whole MiB pass.
inline constexpr uint64_t kLargestLogUploadMiB = 5;

// Sends the zip as the multipart part "file", with the user's access token as a form field. True when the
// service took it; a zip of crash dumps ("…dumps.zip") is deleted then.
bool UploadLogFile(const std::string& accessToken, const CStringW& url, const CStringW& zipPath);
