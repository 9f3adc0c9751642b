#include "tests/support/Sandbox.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Common/text/Convert.h"

namespace {

std::filesystem::path ToPath(const CStringW& path) { return path.GetString(); }

// Wine shows the build machine's files as drive Z:.
CStringW OnDriveZ(const wchar_t* folder, const CStringW& relative) {
  return ToPath(FormatText(L"Z:%s/%s", folder, relative)).make_preferred().c_str();
}

void Require(bool succeeded, const char* action, const CStringW& subject) {
  if (!succeeded) throw std::runtime_error(std::string("Cannot ") + action + " " + WideToUtf8(subject));
}

}  // namespace

CStringW SourcePath(const CStringW& relative) { return OnDriveZ(SOURCE_DIR, relative); }

CStringW BuildPath(const CStringW& relative) { return OnDriveZ(BUILD_DIR, relative); }

void PutFile(const CStringW& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::absolute(ToPath(path)).parent_path());
  std::ofstream file(ToPath(path), std::ios::binary);
  Require(file.write(bytes.data(), bytes.size()).flush().good(), "write", path);
}

std::string GetFile(const CStringW& path) {
  const std::ifstream file(ToPath(path), std::ios::binary);
  Require(file.good(), "read", path);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool Exists(const CStringW& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

CStringW InstallStandIn(const CStringW& fileName, const CStringW& folder) {
  PutFile(folder + fileName, GetFile(BuildPath(L"tests/standins/" + fileName)));
  return folder + fileName;
}

void SetOverride(const wchar_t* key, const CStringW& value) {
  Require(WritePrivateProfileStringW(L"config", key, value, L"c:\\config.ini"), "override", key);
}

void PutRegistryText(HKEY root, const CStringW& key, const CStringW& name, const CStringW& text) {
  const DWORD size = (text.GetLength() + 1) * sizeof(wchar_t);
  Require(RegSetKeyValueW(root, key, name, REG_SZ, text.GetString(), size) == ERROR_SUCCESS, "write", key);
}

void PutRegistryDword(HKEY root, const CStringW& key, const CStringW& name, DWORD value) {
  Require(RegSetKeyValueW(root, key, name, REG_DWORD, &value, sizeof(value)) == ERROR_SUCCESS, "write", key);
}

CStringW GetRegistryValue(HKEY root, const CStringW& key, const CStringW& name) {
  DWORD number = 0;
  DWORD size = sizeof(number);
  if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &number, &size) == ERROR_SUCCESS) {
    return FormatText(L"dword:%u", number);
  }
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) return L"<absent>";

  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = text.size() * sizeof(wchar_t);
  Require(RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) == ERROR_SUCCESS, "read", key);
  return text.c_str();
}

void PrintTo(const CStringW& text, std::ostream* out) { *out << "L\"" << WideToUtf8(text) << '"'; }
