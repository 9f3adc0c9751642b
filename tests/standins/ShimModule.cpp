// Stands in for the suite's wrapper DLL. What its exports answer comes from ShimModule.json beside it, read once:
//   {"storagePath": "C:\\Data\\", "isTdw": 0, "parameters": {"name": "value"},
//    "openAccessToken": "…", "appName": "…", "localToken": "…"}
// An absent member gives the empty text, an unknown parameter null, and an absent isTdw 1.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Common/system/ModulePath.h"
#include "Common/text/Json.h"
#include "PluginApi/ShimExports.h"

namespace {

std::string ReadFileText(const CStringW& path) {
  const CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string text(file ? GetFileSize(file.Get(), nullptr) : 0, '\0');
  DWORD read = 0;
  if (!text.empty() && !ReadFile(file.Get(), text.data(), text.size(), &read, nullptr)) read = 0;
  text.resize(read);
  return text;
}

struct TAnswers {
  CStringW storagePath;
  int isTdw = 1;
  std::map<std::string, std::string> parameters;
  std::string openAccessToken;
  std::string appName;
  std::string localToken;
};

const TAnswers& Answers() {
  static const TAnswers answers = [] {
    const CJsonView file = CJsonView::ParseOrNull(ReadFileText(GetCurrentModuleFolder() + L"ShimModule.json"));
    TAnswers read;
    read.storagePath = file["storagePath"].WideText().value_or(L"");
    read.isTdw = file["isTdw"].Int().value_or(1);
    for (const std::string& name : file["parameters"].MemberNames()) {
      if (const auto value = file["parameters"][name].Text()) read.parameters[name] = *value;
    }
    read.openAccessToken = file["openAccessToken"].Text().value_or("");
    read.appName = file["appName"].Text().value_or("");
    read.localToken = file["localToken"].Text().value_or("");
    return read;
  }();
  return answers;
}

}  // namespace

extern "C" {

const wchar_t* SM_GetStoragePath() { return Answers().storagePath; }

int SM_Auth_IsTDW() { return Answers().isTdw; }

const char* SM_Plugin_Get_Paramter(const char* name) {
  const auto& parameters = Answers().parameters;
  const auto found = name ? parameters.find(name) : parameters.end();
  return found == parameters.end() ? nullptr : found->second.c_str();
}

const char* SM_GetOpenAccessToken() { return Answers().openAccessToken.c_str(); }

const char* SM_GetAppName() { return Answers().appName.c_str(); }

int GetLocalToken(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::string& token = Answers().localToken;
  const size_t length = std::min(token.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, token.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

int32_t tdw_plugin_ininitialize() { return 0; }
int32_t tdw_plugin_action(int32_t, int32_t, int32_t) { return 0; }
void* tdw_plugin_buffer_allocate(int32_t size) { return size > 0 ? new char[size] : nullptr; }
void tdw_plugin_buffer_free(void* buffer) { delete[] static_cast<char*>(buffer); }
}
