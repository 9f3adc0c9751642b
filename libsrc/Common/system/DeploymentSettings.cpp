#include "Common/system/DeploymentSettings.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "Common/system/Logger.h"
#include "Common/system/ModulePath.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"

namespace {

// A settings file is a few hundred bytes; anything this large was put there by mistake.
constexpr LONGLONG kMaxFileSize = 256 * 1024;
// Notepad begins UTF-8 files with one.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

using TTextRule = bool (*)(std::string_view text);

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

bool IsHexDigit(char character) { return std::isxdigit(static_cast<unsigned char>(character)) != 0; }

bool IsHexText(std::string_view text, size_t length) {
  return text.size() == length && std::ranges::all_of(text, IsHexDigit);
}

bool IsGuid(std::string_view text) {
  constexpr std::string_view kShape = "........-....-....-....-............";
  return text.size() == kShape.size() && std::ranges::equal(text, kShape, [](char character, char shape) {
           return shape == '-' ? character == '-' : IsHexDigit(character);
         });
}

bool IsBracedGuid(std::string_view text) {
  return text.size() == 38 && text.front() == '{' && text.back() == '}' && IsGuid(text.substr(1, 36));
}

// The salt's characters are hashed as they stand, so an upper-case copy would give other device ids.
bool IsSalt(std::string_view text) {
  return IsHexText(text, 32) && std::ranges::none_of(text, [](char c) { return c >= 'A' && c <= 'F'; });
}

// Labels of letters, digits and hyphens between dots. Such a text cannot change the URL it goes into.
bool IsDomainName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  size_t labelLength = 0;
  for (const char character : text) {
    if (character == '.') {
      if (labelLength == 0) return false;
      labelLength = 0;
    } else if (std::isalnum(static_cast<unsigned char>(character)) || character == '-') {
      if (++labelLength > 63) return false;
    } else {
      return false;
    }
  }
  return labelLength > 0;
}

bool IsHost(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return IsDomainName(text);
  const std::string_view port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.front() == '0' || !std::ranges::all_of(port, IsDigit)) return false;
  return std::stoul(std::string(port)) <= 65535 && IsDomainName(text.substr(0, colon));
}

bool IsAccessCode(std::string_view text) {
  constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  return text.size() == 40 && text.find_first_not_of(kBase64) == std::string_view::npos;
}

bool IsThumbprint(std::string_view text) { return IsHexText(text, 40); }

bool IsBiosCode(std::string_view text) {
  return text.size() == 9 && std::ranges::all_of(text, [](char c) { return c > ' ' && c <= '~'; });
}

std::optional<std::string> ReadSmallFile(const CStringW& path) {
  const CFileHandle file(
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxFileSize) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
    return std::nullopt;
  }
  return bytes;
}

class CSettingsFile {
 public:
  static CSettingsFile& Instance() {
    static CSettingsFile file;
    return file;
  }

  // A dotted name reaches into objects: "hosts.log".
  CJsonView Find(std::string_view name) const {
    CJsonView value = m_root;
    for (size_t dot; (dot = name.find('.')) != std::string_view::npos; name.remove_prefix(dot + 1)) {
      value = value[name.substr(0, dot)];
    }
    return value[name];
  }

  void ReportUnusable(std::string_view name) {
    const CScopedLock lock(m_lock);
    if (!m_reported.emplace(name).second) return;
    LOG_ERROR(L"The setting %s is missing or malformed in %s", Utf8ToWide(std::string(name)), m_path);
  }

 private:
  CSettingsFile() : m_path(GetCurrentModuleFolder() + kDeploymentSettingsFile) {
    std::optional<std::string> text = ReadSmallFile(m_path);
    if (!text) return;
    if (text->starts_with(kUtf8ByteOrderMark)) text->erase(0, kUtf8ByteOrderMark.size());
    const auto root = CJsonView::Parse(*text);
    if (root && root->IsObject()) {
      m_root = *root;
    } else {
      LOG_ERROR(L"%s is not a JSON object", m_path);
    }
  }

  const CStringW m_path;
  CJsonView m_root;
  CCriticalSection m_lock;
  std::set<std::string, std::less<>> m_reported;
};

// The value when it is present and keeps its rule.
template <typename T, typename Read>
std::optional<T> ReadSetting(std::string_view name, Read read) {
  CSettingsFile& file = CSettingsFile::Instance();
  std::optional<T> value = read(file.Find(name));
  if (!value) file.ReportUnusable(name);
  return value;
}

std::optional<std::string> ReadText(std::string_view name, TTextRule isWellFormed) {
  return ReadSetting<std::string>(name, [isWellFormed](const CJsonView& value) {
    const std::optional<std::string> text = value.Text();
    return text && isWellFormed(*text) ? text : std::nullopt;
  });
}

}  // namespace

std::optional<std::string> GetRc4Key() { return ReadText("rc4Key", IsBracedGuid); }

std::optional<std::string> GetBlowfishKey() { return ReadText("blowfishKey", IsGuid); }

std::optional<std::string> GetDeviceIdSalt() { return ReadText("deviceIdSalt", IsSalt); }

std::optional<std::string> GetDefaultDeviceDomain() { return ReadText("deviceDomain", IsDomainName); }

std::optional<std::string> GetAssistantRealm() { return ReadText("assistantRealm", IsDomainName); }

std::optional<std::string> GetAdvertisingAccessCode() { return ReadText("advertisingAccessCode", IsAccessCode); }

std::optional<std::string> GetServiceHost(std::string_view service) {
  if (service.empty() || service.find('.') != std::string_view::npos) return std::nullopt;
  return ReadText("hosts." + std::string(service), IsHost);
}

std::optional<std::vector<std::string>> GetTrustedThumbprints() {
  return ReadSetting<std::vector<std::string>>("thumbprints", [](const CJsonView& value) {
    std::optional<std::vector<std::string>> thumbprints;
    if (!value.IsArray()) return thumbprints;
    thumbprints.emplace();
    for (const CJsonView& element : value.Elements()) {
      const std::optional<std::string> text = element.Text();
      if (!text || !IsThumbprint(*text)) return decltype(thumbprints)();
      thumbprints->push_back(*text);
    }
    return thumbprints;
  });
}

std::optional<std::vector<TBiosCode>> GetBiosCodes() {
  return ReadSetting<std::vector<TBiosCode>>("biosCodes", [](const CJsonView& value) {
    std::optional<std::vector<TBiosCode>> codes;
    if (!value.IsObject()) return codes;
    codes.emplace();
    for (const std::string& code : value.MemberNames()) {
      const std::optional<std::string> model = value[code].Text();
      if (!IsBiosCode(code) || !model || model->empty()) return decltype(codes)();
      codes->push_back({code, *model});
    }
    return codes;
  });
}
