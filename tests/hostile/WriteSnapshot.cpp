#include "tests/hostile/WriteSnapshot.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "Common/system/Folders.h"
#include "Common/system/ModulePath.h"
#include "Common/text/Convert.h"
#include "Platform/Handle.h"

namespace {

// The suite's own places, and what Wine itself keeps changing, compared in lower case.
constexpr const char* kOwnPlaces[] = {
    "software\\ostrel",
    "software\\wow6432node\\ostrel",
    "\\ostrel\\",
    "software\\wine",
    "software\\classes",
    "software\\microsoft\\systemcertificates",  // Where the test server's authority is made trusted.
    "\\temp\\",
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsOwnPlace(const std::string& entry) {
  const std::string lower = Lower(entry);
  return std::any_of(std::begin(kOwnPlaces), std::end(kOwnPlaces),
                     [&](const char* place) { return lower.find(place) != std::string::npos; });
}

// A stray key starts a branch of its own near the top; the whole trees of Wine's classes and components
// would take minutes to list.
constexpr int kKeyDepth = 3;

void AddKeys(HKEY root, const std::wstring& path, const std::string& label, std::set<std::string>& entries,
             int depth = 0) {
  if (depth == kKeyDepth) return;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
  const CKeyHandle key(opened);
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = std::size(name);
    if (RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring child = path + L"\\" + name;
    const std::string entry = label + WideToUtf8(child.c_str());
    if (IsOwnPlace(entry)) continue;
    entries.insert(entry);
    AddKeys(root, child, label, entries, depth + 1);
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD length = std::size(name);
    if (RegEnumValueW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    entries.insert(label + WideToUtf8((path + L" = " + name).c_str()));
  }
}

void AddFiles(const std::filesystem::path& folder, bool recursive, std::set<std::string>& entries) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = WideToUtf8(it->path().c_str());
    if (IsOwnPlace(entry + "\\")) continue;
    entries.insert(entry);
    // Wine links the profile's documents to the build machine's home: a link is listed, never followed.
    if (recursive && it->is_directory(error) && !it->is_symlink(error) &&
        !(GetFileAttributesW(it->path().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
      AddFiles(it->path(), true, entries);
    }
  }
}

}  // namespace

std::set<std::string> TakeWriteSnapshot() {
  std::set<std::string> entries;
  AddKeys(HKEY_CURRENT_USER, L"Software", "HKCU\\", entries);
  AddKeys(HKEY_LOCAL_MACHINE, L"Software", "HKLM\\", entries);
  AddFiles(L"c:\\", false, entries);
  AddFiles(GetShellFolder(CSIDL_PROFILE).GetString(), false, entries);
  for (const int folder : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA}) {
    AddFiles(GetShellFolder(folder).GetString(), true, entries);
  }
  AddFiles(GetExeFolder().GetString(), false, entries);
  return entries;
}

std::set<std::string> NewEntries(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::set<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
  return added;
}
