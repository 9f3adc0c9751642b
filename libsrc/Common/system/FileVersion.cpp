#include "Common/system/FileVersion.h"

#include <windows.h>

#include <vector>

#include "Common/system/ModulePath.h"

namespace {

constexpr int kAbsent = -1;
constexpr int kBuildDigits = 4;

}  // namespace

TFileVersion GetFileVersion(const CStringW& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) return {};

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return {};
  }
  return {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
          LOWORD(fixed->dwFileVersionLS)};
}

TFileVersion GetExeFileVersion() { return GetFileVersion(GetModulePath(nullptr)); }

CStringW FormatVersion(const TFileVersion& version) {
  if (version.major == kAbsent) return {};
  CStringW text = FormatText(L"%d", version.major);
  if (version.minor == kAbsent) return text;
  text += FormatText(L".%d", version.minor);
  if (version.build == kAbsent) return text;
  text += L"." + FormatText(L"%d", version.build).Left(kBuildDigits);
  if (version.revision == kAbsent) return text;
  return text + FormatText(L".%.4d", version.revision);
}
