#include "Common/suite/ConfigReader.h"

#include <windows.h>

#include <shlwapi.h>

#include <optional>

#include "Common/crypto/Blowfish.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/ConfigValue.h"
#include "Common/suite/ConfigXml.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "Platform/Handle.h"

namespace {

constexpr wchar_t kPlainConfigFile[] = L"c:\\config.xml";
constexpr wchar_t kConfigResourceType[] = L"CONFIG";
constexpr WORD kConfigResourceId = 129;

constexpr wchar_t kEncryptedConfigFile[] = L"cfg.dll";

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const wchar_t* path) {
  const CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.Get(), &size) || size.HighPart != 0) return std::nullopt;
  std::string bytes(size.LowPart, '\0');
  DWORD read = 0;
  if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), size.LowPart, &read, nullptr) || read != size.LowPart)) {
    return std::nullopt;
  }
  return bytes;
}

// The document is zero-terminated: it ends at its first zero byte.
std::string UpToZero(std::string text) {
  text.resize(strnlen(text.data(), text.size()));
  return text;
}

}  // namespace

std::unique_ptr<CConfigModel> CConfigReader::Read() {
  if (GetConfigValue(L"localconfig", L"") == L"1") {
    LoadFromResource();
  } else {
    LoadFromPlainFile() || LoadFromEncryptedFile() || LoadFromResource();
  }
  return TakeModel();
}

bool CConfigReader::LoadFromPlainFile() {
  if (!PathFileExistsW(kPlainConfigFile)) return false;
  const auto text = ReadWholeFile(kPlainConfigFile);
  return text && Parse(UpToZero(*text));
}

bool CConfigReader::LoadFromEncryptedFile() {
  BlowFishEnc cipher;
  if (!cipher.HasKey()) return false;

  const CStringW path = GetProgramDataFolder() + kEncryptedConfigFile;
  auto bytes = ReadWholeFile(path);
  if (!bytes) return false;
  auto* const data = reinterpret_cast<unsigned char*>(bytes->data());
  bytes->resize(cipher.Decrypt(data, bytes->size(), data));
  if (Parse(UpToZero(*bytes))) return true;

  DeleteFileW(path);  // Damaged: the suite writes it anew.
  return false;
}

bool CConfigReader::LoadFromResource() {
  const HMODULE exe = GetModuleHandleW(nullptr);
  const HRSRC resource = FindResourceExW(exe, kConfigResourceType, MAKEINTRESOURCEW(kConfigResourceId),
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  const DWORD size = resource ? SizeofResource(exe, resource) : 0;
  const HGLOBAL loaded = size ? LoadResource(exe, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  return bytes && Parse(UpToZero(std::string(static_cast<const char*>(bytes), size)));
}

bool CConfigReader::Parse(const std::string& text) {
  IConfigXml document;
  if (!document.LoadXml(text.c_str())) return false;
  m_model = document.TakeModel();
  m_model->version = document.GetVersion();
  ParseApis();
  ParseConfig();
  return true;
}

void CConfigReader::ParseApis() {
  const CJsonView table = CJsonView::ParseOrNull(m_model->api);
  if (!table.IsObject()) return;

  std::string base = table["BaseUrl"]["Url"].Text().value_or("");
  // Support staff point every service at another server.
  const CStringW baseOverride = GetConfigValue(L"base_url", L"");
  if (!baseOverride.IsEmpty()) base = WideToThreadAnsi(baseOverride);

  for (const std::string& name : table.MemberNames()) {
    const CJsonView service = table[name];
    const auto url = service["Url"].Text();
    const auto method = service["Method"].Text();
    if (!url || !method) continue;

    auto api = std::make_unique<TApiInfo>();
    api->url = service["Full"].Bool().value_or(false) ? *url : base + *url;
    api->method = *method == "get" ? TApiInfo::kGet : TApiInfo::kPost;
    m_model->apis[name] = std::move(api);
  }
}

void CConfigReader::ParseConfig() { AddStringMembers(m_model->config, m_model->configValues); }
