#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "Platform/CStringW.h"

// A text ends at its first terminator, null is the empty text, and what cannot be converted is replaced.

inline const char* OrEmpty(const char* text) noexcept { return text ? text : ""; }

std::string WideToCodePage(UINT codePage, const wchar_t* text);
CStringW CodePageToWide(UINT codePage, const char* text);

inline std::string WideToUtf8(const wchar_t* text) { return WideToCodePage(CP_UTF8, text); }
inline CStringW Utf8ToWide(const char* text) { return CodePageToWide(CP_UTF8, text); }
inline CStringW Utf8ToWide(const std::string& text) { return Utf8ToWide(text.c_str()); }

// The system's ANSI code page.
inline std::string WideToAnsi(const wchar_t* text) { return WideToCodePage(CP_ACP, text); }
inline CStringW AnsiToWide(const char* text) { return CodePageToWide(CP_ACP, text); }
inline CStringW AnsiToWide(const std::string& text) { return AnsiToWide(text.c_str()); }

// The ANSI code page of the calling thread's locale.
inline std::string WideToThreadAnsi(const wchar_t* text) { return WideToCodePage(CP_THREAD_ACP, text); }
inline CStringW ThreadAnsiToWide(const char* text) { return CodePageToWide(CP_THREAD_ACP, text); }
inline CStringW ThreadAnsiToWide(const std::string& text) { return ThreadAnsiToWide(text.c_str()); }

// AnsiToWide into a terminated array, which replaces the one held. Always true.
bool AnsiToWideBuffer(const char* text, std::unique_ptr<wchar_t[]>& buffer);
