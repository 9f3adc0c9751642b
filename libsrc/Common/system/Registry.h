#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/CStringW.h"

// Registry reads and writes. None of them logs: callers know what a missing value means to them.

namespace winreg {

class RegException : public std::system_error {
 public:
  RegException(LONG code, const char* message)
      : std::system_error(static_cast<int>(code), std::system_category(), message) {}
};

// The owner of an open key. A predefined root key may be held too; it is never closed.
class RegKeyHandle {
 public:
  RegKeyHandle() noexcept = default;
  explicit RegKeyHandle(HKEY key) noexcept : m_key(key) {}
  RegKeyHandle(RegKeyHandle&& other) noexcept;
  RegKeyHandle& operator=(RegKeyHandle&& other) noexcept;
  ~RegKeyHandle() { Close(); }

  HKEY Get() const noexcept { return m_key; }

  // Answers the status of closing; 0 for a root key or none.
  LONG Close() noexcept;

  // On failure the key held stays.
  LONG TryOpen(HKEY root, const std::wstring& subKey, REGSAM access) noexcept;

  // REG_QWORD only; 0 on failure.
  LONG ReadQword(const std::wstring& name, uint64_t& value) const noexcept;
  // REG_SZ only, with or without its terminator; empty on failure.
  LONG ReadString(const std::wstring& name, std::wstring& text) const noexcept;

  // In index order. Throws RegException.
  std::vector<std::wstring> EnumSubKeys() const;

 private:
  HKEY m_key = nullptr;
};

}  // namespace winreg

bool ReadHklmString(const std::wstring& subKey, const std::wstring& name, REGSAM access, std::wstring& text);
// In a service, from the hive of the user at the console, when there is one.
bool ReadHkcuQword(const std::wstring& subKey, const std::wstring& name, REGSAM access, uint64_t& value);

// The helpers' own home; they are free functions.
class CRegHelper {
 public:
  virtual ~CRegHelper() = default;
};

// Creates the key. The text is stored without a terminator, as the suite's other programs expect.
bool RegWriteValue(const CStringW& subKey, const CStringW& name, const CStringW& data, bool view64, HKEY root,
                   DWORD type = REG_SZ);
bool RegWriteHkcuDword(const CStringW& subKey, const CStringW& name, bool view64, DWORD value);

// The string readers take a value of up to 20480 bytes, of any type, up to its first terminator, and
// leave the text as it was when they fail.
bool RegReadString(const CStringW& subKey, const CStringW& name, HKEY root, CStringW& text);  // In the 64-bit view.
bool RegReadHklmString(const CStringW& subKey, const CStringW& name, bool view64, CStringW& text);
bool RegReadHklmStringEx(const CStringW& subKey, const CStringW& name, REGSAM extraAccess, CStringW& text);

// A value of up to 4 bytes, of any type; the number is unchanged when it fails.
bool RegReadHkcuDword(const CStringW& subKey, const CStringW& name, bool view64, DWORD& value);
inline bool RegReadHkcuDword(const wchar_t* subKey, const wchar_t* name, DWORD& value) {
  return RegReadHkcuDword(subKey, name, true, value);
}

// Windows' product name, and 32 or 64 for its processor; other processors leave bits as they were.
bool GetOSNameAndBits(CStringW& name, int& bits);
