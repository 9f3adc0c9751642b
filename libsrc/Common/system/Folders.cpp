#include "Common/system/Folders.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <array>

#include "Platform/Handle.h"

namespace {

constexpr wchar_t kSystemFolderToken[] = L"%systemroot directory%";
constexpr wchar_t kWindowsFolderToken[] = L"%windows directory%";
constexpr wchar_t kSuiteDataFolder[] = L"\\ostrel\\sitehaven\\";

bool EndsWithSeparator(const CStringW& path) {
  return !path.IsEmpty() && (path[path.GetLength() - 1] == L'\\' || path[path.GetLength() - 1] == L'/');
}

// The shell takes a list of paths, each ending in a zero and the last in two.
using TShellPathList = std::array<wchar_t, MAX_PATH>;

bool ToShellPathList(CStringW path, TShellPathList& list) {
  if (EndsWithSeparator(path)) path = path.Left(path.GetLength() - 1);
  if (path.IsEmpty() || path.GetLength() > static_cast<int>(list.size()) - 2) return false;
  list.fill(L'\0');
  std::ranges::copy(path.View(), list.begin());
  return true;
}

// A buffer that a Windows call fills, given what the call answers: the length, or the size needed.
std::wstring FromFilled(const std::array<wchar_t, MAX_PATH>& buffer, DWORD answer) {
  return answer > 0 && answer < buffer.size() ? std::wstring(buffer.data()) : std::wstring();
}

}  // namespace

bool CreateFolderTree(const CStringW& path) {
  if (path.IsEmpty()) return false;
  if (!PathIsDirectoryW(path)) SHCreateDirectoryExW(nullptr, path, nullptr);
  return PathIsDirectoryW(path);
}

void DeleteFolderContents(const wchar_t* folder, bool recurse, bool removeSubfolders) {
  // An empty text would make the pattern "\*.*", the root of the drive.
  if (!folder || !*folder) return;
  CStringW base = folder;
  if (!EndsWithSeparator(base)) base += L'\\';

  WIN32_FIND_DATAW entry{};
  const CFindHandle search(FindFirstFileW(base + L"*.*", &entry));
  if (!search) return;
  do {
    const CStringW name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const CStringW path = base + name;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      DeleteFileW(path);
    } else if (recurse) {
      // A junction or a link leads out of the folder: only the link itself goes.
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) DeleteFolderContents(path, true, removeSubfolders);
      if (removeSubfolders) RemoveDirectoryW(path);
    }
  } while (FindNextFileW(search.Get(), &entry));
}

bool ResetFolder(const CStringW& folder) {
  if (folder.IsEmpty()) return false;
  if (!PathIsDirectoryW(folder)) return CreateFolderTree(folder);
  DeleteFolderContents(folder, true, true);
  return PathIsDirectoryW(folder);
}

bool CopyFolderShell(const CStringW& source, const CStringW& destination) {
  TShellPathList from;
  TShellPathList to;
  if (!ToShellPathList(source, from) || !ToShellPathList(destination, to)) return false;

  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_COPY;
  operation.pFrom = from.data();
  operation.pTo = to.data();
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

// Windows' own mapping, which the C runtime's "C" locale limits to ASCII.
std::wstring ToLowerCopy(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::wstring ExpandFolderToken(std::wstring token) {
  const std::wstring lower = ToLowerCopy(std::move(token));
  std::array<wchar_t, MAX_PATH> buffer{};
  if (lower == kSystemFolderToken) return FromFilled(buffer, GetSystemDirectoryW(buffer.data(), buffer.size()));
  if (lower == kWindowsFolderToken) return FromFilled(buffer, GetWindowsDirectoryW(buffer.data(), buffer.size()));

  // The expansion's answer counts its terminator; one that did not fit leaves nothing to give.
  const DWORD expanded = ExpandEnvironmentStringsW(lower.c_str(), buffer.data(), buffer.size());
  if (expanded == 0 || expanded > buffer.size()) return {};
  if (lower != buffer.data()) return buffer.data();

  // Nothing was expanded: perhaps the whole text names a variable.
  buffer.fill(L'\0');
  return FromFilled(buffer, GetEnvironmentVariableW(lower.c_str(), buffer.data(), buffer.size()));
}

CStringW GetShellFolder(int csidl) {
  std::array<wchar_t, MAX_PATH> buffer{};
  SHGetSpecialFolderPathW(nullptr, buffer.data(), csidl, FALSE);
  return buffer.data();
}

CStringW GetLocalAppDataFolder() { return ExpandFolderToken(L"%LOCALAPPDATA%\\").c_str(); }

CStringW GetDataFolder() {
  // Without the shell's answer the suffix stands alone, as callers have always found it.
  static const CStringW folder = GetShellFolder(CSIDL_LOCAL_APPDATA) + kSuiteDataFolder;
  return folder;
}
