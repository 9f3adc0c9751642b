#include "biz/LocalFiles.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "Common/system/Files.h"
#include "Common/system/Folders.h"

namespace {

// The characters that no file name may hold, besides the controls below 32.
constexpr std::wstring_view kForbiddenCharacters = L"<>:\"/\\|?*";

// Windows opens these devices in any folder, whatever extension follows.
constexpr std::wstring_view kDeviceNames[] = {
    L"CON",       L"PRN",       L"AUX",       L"NUL",  L"CONIN$", L"CONOUT$",   L"COM0",      L"COM1",
    L"COM2",      L"COM3",      L"COM4",      L"COM5", L"COM6",   L"COM7",      L"COM8",      L"COM9",
    L"COM\u00b9", L"COM\u00b2", L"COM\u00b3", L"LPT0", L"LPT1",   L"LPT2",      L"LPT3",      L"LPT4",
    L"LPT5",      L"LPT6",      L"LPT7",      L"LPT8", L"LPT9",   L"LPT\u00b9", L"LPT\u00b2", L"LPT\u00b3",
};

bool IsForbidden(wchar_t character) {
  return character < 32 || kForbiddenCharacters.find(character) != kForbiddenCharacters.npos;
}

bool IsDeviceName(std::wstring_view name) {
  std::wstring_view stem = name.substr(0, name.find(L'.'));
  // "NUL .png" opens the device as well.
  while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
  return std::any_of(std::begin(kDeviceNames), std::end(kDeviceNames), [stem](std::wstring_view device) {
    return stem.size() == device.size() &&
           std::equal(stem.begin(), stem.end(), device.begin(),
                      [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
  });
}

}  // namespace

bool IsPlainFileName(const CStringW& name) {
  const std::wstring_view text = name.View();
  if (text.empty() || text.back() == L'.' || text.back() == L' ') return false;
  if (std::any_of(text.begin(), text.end(), IsForbidden)) return false;
  return !IsDeviceName(text);
}

CStringW JoinPath(const CStringW& folder, const CStringW& name) {
  if (folder.IsEmpty() || folder.View().back() == L'\\' || folder.View().back() == L'/') return folder + name;
  return folder + L"\\" + name;
}

bool KeepAnswer(const CStringW& folder, const CStringW& name, const std::string& answer) {
  if (!IsDirectory(folder)) CreateFolderTree(folder);
  const CStringW path = JoinPath(folder, name);
  if (WriteFileBytes(path, answer.data(), static_cast<DWORD>(answer.size()))) return true;
  DeleteFileForce(path);
  return false;
}
