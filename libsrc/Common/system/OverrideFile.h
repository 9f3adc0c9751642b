#pragma once

// The file in which support staff override settings on a single machine.
inline constexpr wchar_t kOverrideFile[] = L"c:\\config.ini";
inline constexpr wchar_t kOverrideSection[] = L"config";
