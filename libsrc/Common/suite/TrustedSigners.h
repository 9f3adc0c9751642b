#pragma once

#include "Platform/CStringW.h"

// The words that mark a signer as the maker or one of its partners, in the signer's display name.
inline constexpr const wchar_t* kTrustedSignerWords[] = {L"ostrel", L"microsoft", L"huorong"};

inline bool HasTrustedSignerWord(CStringW signerName) {
  signerName.MakeLower();
  for (const wchar_t* word : kTrustedSignerWords) {
    if (signerName.Contains(word)) return true;
  }
  return false;
}
