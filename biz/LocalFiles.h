#pragma once

#include <string>

#include "Platform/CStringW.h"

// Files that the services' answers leave on this machine. Their names come from the answers and the
// callers, and must stay in the folder they are put in.

// Whether the text names one entry of a folder, the same entry that Windows opens: not empty, no device
// name (with or without an extension), none of the characters Windows forbids in a name (separators, the
// colon of a stream or drive among them), and no trailing dot or blank, which Windows drops, so that "..",
// "." and ". ." never name the folder or its parent.
bool IsPlainFileName(const CStringW& name);

// The folder and the name with one backslash between them.
CStringW JoinPath(const CStringW& folder, const CStringW& name);

// Replaces the file with the answer's bytes as they came, in a folder made when missing. A failed write
// deletes what it left, so that no partial answer is read later; false then.
bool KeepAnswer(const CStringW& folder, const CStringW& name, const std::string& answer);
