#pragma once

#include "Platform/CStringW.h"

// A file's version from its version resource. -1 marks a part that is absent.
struct TFileVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
  int revision = -1;
};

// {0, 0, 0, -1} when the file has no version.
TFileVersion GetFileVersion(const CStringW& path);
TFileVersion GetExeFileVersion();

// "1.2.3.0004": the build cut to 4 characters, the revision of at least 4 digits. The text ends at the
// first absent part, and is empty without a major part.
CStringW FormatVersion(const TFileVersion& version);
