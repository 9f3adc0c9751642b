#pragma once

#include <string>

#include "Platform/CStringW.h"
#include "tests/support/Process.h"
#include "tests/support/Sandbox.h"

// One property of a WMI class as the system's own command-line tool reads it: empty when it has none.
// The tool pads its columns, so a value's own trailing blanks are lost.
inline CStringW WmiToolValue(const wchar_t* wmiClass, const wchar_t* property) {
  const auto result = CChildProcess(FormatText(L"wmic path %s get %s", wmiClass, property)).Wait();
  // UTF-16 with a byte-order mark: a heading line, then the value.
  const auto& bytes = result.output;
  const CStringW output(std::wstring_view(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2));
  const int heading = output.Find(L'\n');
  if (heading < 0) return {};
  const int end = output.Find(L'\r', heading + 1);
  CStringW value = output.Mid(heading + 1, (end < 0 ? output.GetLength() : end) - heading - 1);
  return value.TrimRight();
}
