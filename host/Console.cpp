/*
 * Chooses between two ways to write to a standard handle: GetConsoleMode succeeds only on a
 * console, so its failure marks a redirected stream, which gets bytes instead of wide characters.
 */
#include "host/Console.h"

#include "Common/text/Convert.h"

namespace {

void PrintTo(DWORD standardHandle, const CStringW& text) {
  const HANDLE output = GetStdHandle(standardHandle);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(output, &mode)) {
    WriteConsoleW(output, text.GetString(), text.GetLength(), &written, nullptr);
  } else {
    const std::string bytes = WideToUtf8(text);
    WriteFile(output, bytes.data(), bytes.size(), &written, nullptr);
  }
}

}  // namespace

void Print(const CStringW& text) { PrintTo(STD_OUTPUT_HANDLE, text); }

void PrintError(const CStringW& text) { PrintTo(STD_ERROR_HANDLE, text); }
