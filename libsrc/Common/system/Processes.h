#pragma once

#include <string>

// Starting the suite's helper programs. None logs or shows an error box.

// With the default verb, in the program's folder when the path names a file (a bare name is found on
// the search path). With wait, returns when the program has ended, however long it takes.
bool ShellExecuteWait(const wchar_t* program, const wchar_t* parameters, bool wait);

// Hidden, as administrator, and waits for it to end. False when it could not start, the user's
// refusal of elevation included.
bool RunElevatedAndWait(const std::wstring& program, const std::wstring& parameters);
// The same, and the program's exit code, which stays as it was when there is none to read.
bool RunElevatedAndWait(const std::wstring& program, const std::wstring& parameters, unsigned long& exitCode);
