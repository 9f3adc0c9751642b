#pragma once

#include <windows.h>

#include <optional>

// The physical disk that a volume lies on, when it lies on exactly one: \\.\C: for the letter C.
// access is what the volume is opened for; asking for the extents needs none.
std::optional<DWORD> GetVolumeFirstDisk(wchar_t driveLetter, DWORD access);
