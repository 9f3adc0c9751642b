#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/system/CriticalSection.h"
#include "PluginApi/IHostServices.h"

// One "Module" element of the suite's configuration document. Texts are UTF-8.
struct TModuleConfig {
  std::string name;
  std::string config;  // A JSON object of settings, as written.
};

// What the suite's configuration document holds. It is filled once by the reader and only read afterwards,
// but for the module parameters, which are worked out on first use from any thread.
class CConfigModel {
 public:
  // "" when the module or the key is absent. The text lives as long as the model.
  const char* GetModuleParam(const char* module, const char* key);

  // The texts of the children of "Globle". Nothing reads the first two.
  std::string urls;
  std::string adaptation;
  std::string api;
  std::string config;

  std::vector<std::unique_ptr<TModuleConfig>> modules;  // In the document's order.
  std::map<std::string, std::unique_ptr<TApiInfo>> apis;
  std::map<std::string, std::string> configValues;
  std::string version;

 private:
  void ParseModuleParams(const std::string& module);

  std::map<std::string, std::map<std::string, std::string>> m_moduleParams;
  CCriticalSection m_lock;  // Guards m_moduleParams.
};

// The string members of a JSON object; nothing for a text that is not one. A name that is there already
// keeps its value.
void AddStringMembers(const std::string& json, std::map<std::string, std::string>& values);
