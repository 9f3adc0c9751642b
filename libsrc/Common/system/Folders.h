#pragma once

#include <string>

#include "Platform/CStringW.h"

// Folders, and where the suite keeps its files. Nothing here logs.

// With every missing parent. Answers whether the folder is there afterwards.
bool CreateFolderTree(const CStringW& path);
// Deletes the files in the folder, and with recurse those of its subfolders, which removeSubfolders
// then removes. Read-only files stay, links to other folders are not followed, and the folder itself
// stays. An empty text names no folder.
void DeleteFolderContents(const wchar_t* folder, bool recurse, bool removeSubfolders);
// Empties the folder, or creates it. Answers whether it is there afterwards.
bool ResetFolder(const CStringW& folder);
// The folder and everything in it, without a window or a question. Refuses a path of MAX_PATH - 2
// characters or more, which the shell cannot be given.
bool CopyFolderShell(const CStringW& source, const CStringW& destination);

std::wstring ToLowerCopy(std::wstring text);
// "%systemroot directory%", "%windows directory%" or environment variables, in any case. Empty when
// nothing matches.
std::wstring ExpandFolderToken(std::wstring token);
// A folder of the shell by its CSIDL number, without a trailing backslash and not created; empty when the
// shell has none.
CStringW GetShellFolder(int csidl);
// With a trailing backslash; empty without the variable. Asked anew on every call.
CStringW GetLocalAppDataFolder();
// The suite's folder under the user's local application data, with a trailing backslash. It is not
// created here.
CStringW GetDataFolder();
