#pragma once

// Where the suite's installer records it, under HKEY_LOCAL_MACHINE in the 32-bit view.
inline constexpr wchar_t kSuiteUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{3E7F0C21-9B4D-4A6E-8C15-F02D9B7A6C43}_is1";
