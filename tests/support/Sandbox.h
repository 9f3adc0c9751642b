#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <string_view>

#include "Common/system/ModulePath.h"
#include "Platform/CStringW.h"
#include "Platform/Handle.h"

// Every test is a process of its own and has a whole Windows to itself. It starts alone in its folder,
// GetExeFolder(), which is also the current one. There is no c:\config.*, and the temporary folder, the
// suite's data folders and the suite's registry keys are empty. What a test leaves elsewhere stays.
//
// These functions throw when they fail, which fails the test.

CStringW SourcePath(const CStringW& relative);
CStringW BuildPath(const CStringW& relative);

// Writing creates the missing folders.
void PutFile(const CStringW& path, std::string_view bytes);
std::string GetFile(const CStringW& path);
bool Exists(const CStringW& path);

// Copies one of tests/standins into a folder and answers its new path.
CStringW InstallStandIn(const CStringW& fileName, const CStringW& folder = GetExeFolder());

// Sets a key in the section "config" of c:\config.ini.
void SetOverride(const wchar_t* key, const CStringW& value);

// The registry, without the code under test.
void PutRegistryText(HKEY root, const CStringW& key, const CStringW& name, const CStringW& text);
void PutRegistryDword(HKEY root, const CStringW& key, const CStringW& name, DWORD value);
// A string as it is, a DWORD as "dword:12", a missing value as "<absent>".
CStringW GetRegistryValue(HKEY root, const CStringW& key, const CStringW& name);

// A manual-reset event.
class CTestEvent {
 public:
  void Set() const { SetEvent(m_event.Get()); }
  [[nodiscard]] bool Wait(DWORD timeoutMs = 120'000) const {
    return WaitForSingleObject(m_event.Get(), timeoutMs) == WAIT_OBJECT_0;
  }
  bool IsSet() const { return Wait(0); }

 private:
  CHandle m_event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// How GoogleTest shows a CStringW.
void PrintTo(const CStringW& text, std::ostream* out);
