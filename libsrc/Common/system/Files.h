#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/CStringW.h"

// Files as wholes. Nothing here logs; a failure shows as false, 0 or an empty text.

bool FileExists(const CStringW& path);
bool IsDirectory(const CStringW& path);
// What follows the last separator.
CStringW GetFileNamePart(const CStringW& path);

// Read-only files too.
bool DeleteFileForce(const CStringW& path);
// In one step, so that a failed move leaves the destination as it was.
bool MoveFileReplace(const CStringW& source, const CStringW& destination);
bool CopyFileOverwrite(const CStringW& source, const CStringW& destination);
// 0 when the file cannot be opened or measured.
uint64_t GetFileSize64(const CStringW& path);

// The whole file, in a new block one zero byte longer than it, which replaces the one held. A file
// that cannot be read to its end is a failure, and leaves both outputs as they were.
bool ReadFileBytes(const CStringW& path, std::unique_ptr<char[]>& data, uint64_t& size);
// The whole file, and a zero byte after it when asked; empty when it cannot be read to its end.
bool ReadFileToString(const CStringW& path, std::string& bytes, bool appendNul);

enum ETextEncoding : int { kTextUtf16 = 1, kTextUtf8 = 2, kTextDetect = 3 };

// Empty when the file cannot be read.
CStringW ReadTextFile(const CStringW& path, int encoding);
// Skips a byte-order mark and stops at the first zero character. Detection takes UTF-8 when the bytes
// hold a multi-byte sequence and no invalid one, and otherwise the thread's ANSI code page.
CStringW DecodeText(std::string_view bytes, int encoding);
// Whether the bytes are well-formed UTF-8 with at least one multi-byte sequence. Overlong forms and code
// points beyond U+10FFFF pass, as they always have.
bool IsMultiByteUtf8(std::string_view bytes);

// Replaces the file. On failure the error text, when given, says which step failed, with the
// HRESULT and the path; on success it stays as it was.
bool WriteFileBytes(const CStringW& path, const void* data, DWORD count, CStringW* error = nullptr) noexcept;
