#pragma once

#include <string>

#include "Common/system/Files.h"
#include "Common/system/ModulePath.h"
#include "Common/text/Json.h"

// What a stand-in answers comes from NAME.json beside it, NAME being its own file name without the
// extension, so that a test writes the file before the stand-in is loaded or started.
inline CJsonView ReadStandInConfig() {
  CStringW path = GetCurrentModulePath();
  const int dot = path.ReverseFind(L'.');
  if (dot > 0) path = path.Left(dot);
  std::string text;
  if (!ReadFileToString(path + L".json", text, false)) return {};
  return CJsonView::ParseOrNull(text);
}
