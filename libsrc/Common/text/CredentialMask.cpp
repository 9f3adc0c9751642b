#include "Common/text/CredentialMask.h"

#include <cwchar>
#include <cwctype>

namespace {

constexpr const wchar_t* kCredentialKeys[] = {L"access_token", L"cts_token",   L"token",    L"rvtick",      L"st",
                                              L"password",     L"newPassword", L"loginPWD", L"securityCode"};

bool IsNameCharacter(wchar_t character) { return iswalnum(character) || character == L'_'; }

// The end of the value that starts at a position: a pair ends at "&" or "#", a JSON text at its quote.
int ValueEnd(const CStringW& text, int start, bool quoted) {
  for (int i = start; i < text.GetLength(); ++i) {
    const wchar_t character = text[i];
    if (quoted ? character == L'"' : character == L'&' || character == L'#' || character == L'"') return i;
    if (quoted && character == L'\\') ++i;
  }
  return text.GetLength();
}

}  // namespace

CStringW MaskCredentials(const CStringW& text) {
  CStringW masked = text;
  for (const wchar_t* key : kCredentialKeys) {
    const int keyLength = static_cast<int>(wcslen(key));
    for (int found = masked.Find(key); found >= 0; found = masked.Find(key, found + 1)) {
      const bool quotedName = found > 0 && masked[found - 1] == L'"';
      if (found > 0 && IsNameCharacter(masked[found - 1])) continue;
      int position = found + keyLength;
      if (quotedName) {
        if (masked[position] != L'"') continue;
        ++position;
        while (masked[position] == L' ') ++position;
        if (masked[position] != L':') continue;
        ++position;
        while (masked[position] == L' ') ++position;
        if (masked[position] != L'"') continue;  // Numbers and nulls are no secrets.
        ++position;
      } else if (masked[position] != L'=') {
        continue;
      } else {
        ++position;
      }
      const int end = ValueEnd(masked, position, quotedName);
      masked = masked.Left(position) + L"******" + masked.Mid(end);
    }
  }
  return masked;
}
