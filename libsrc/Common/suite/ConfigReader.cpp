#include "Common/suite/ConfigReader.h"

#include <windows.h>

#include <shlwapi.h>

#include "Common/crypto/Blowfish.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/ConfigValue.h"
#include "Common/suite/ConfigXml.h"
#include "Common/system/Files.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"

namespace {

constexpr wchar_t kPlainConfigFile[] = L"c:\\config.xml";
constexpr wchar_t kConfigResourceType[] = L"CONFIG";
constexpr WORD kConfigResourceId = 129;
constexpr wchar_t kEncryptedConfigFile[] = L"cfg.dll";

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
  std::unique_ptr<char[]> text;
  uint64_t size = 0;
  return PathFileExistsW(kPlainConfigFile) && ReadFileBytes(kPlainConfigFile, text, size) &&
         Parse(UpToZero(std::string(text.get(), size)));
}

bool CConfigReader::LoadFromEncryptedFile() {
  const CStringW path = GetProgramDataFolder() + kEncryptedConfigFile;
  if (!PathFileExistsW(path)) return false;
  BlowFishEnc cipher;
  if (!cipher.HasKey()) return false;

  std::string bytes;
  if (!ReadFileToString(path, bytes, false)) return false;
  auto* const data = reinterpret_cast<unsigned char*>(bytes.data());
  bytes.resize(cipher.Decrypt(data, bytes.size(), data));
  if (Parse(UpToZero(bytes))) return true;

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
