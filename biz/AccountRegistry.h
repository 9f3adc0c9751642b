#pragma once

#include <windows.h>

#include <optional>

#include "Common/system/Registry.h"
#include "Platform/CStringW.h"

// An account's key, open for reading. Values that cannot be read are absent.
class CAccountKeyReader {
 public:
  // Logs the path and answers nothing when the key cannot be opened.
  static std::optional<CAccountKeyReader> Open(const CStringW& key);

  std::optional<CStringW> Text(const wchar_t* name) const;
  std::optional<DWORD> Number(const wchar_t* name) const;

 private:
  winreg::RegKeyHandle m_key;
};

// Writes under an account's key, creating it, and remembers whether the registry refused any of them.
class CAccountKeyWriter {
 public:
  explicit CAccountKeyWriter(CStringW key) : m_key(std::move(key)) {}

  void Text(const wchar_t* name, const CStringW& text);
  void Number(const wchar_t* name, DWORD number);

  bool AllTaken() const { return m_allTaken; }

 private:
  CStringW m_key;
  bool m_allTaken = true;
};
