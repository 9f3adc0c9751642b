#include "Common/suite/ConfigModel.h"

#include "Common/text/Json.h"

const char* CConfigModel::GetModuleParam(const char* module, const char* key) {
  const CScopedLock lock(m_lock);
  const std::string name = module ? module : "";
  auto parameters = m_moduleParams.find(name);
  if (parameters == m_moduleParams.end()) {
    ParseModuleParams(name);
    parameters = m_moduleParams.find(name);
  }
  const auto value = parameters->second.find(key ? key : "");
  return value == parameters->second.end() ? "" : value->second.c_str();
}

void CConfigModel::ParseModuleParams(const std::string& module) {
  std::map<std::string, std::string> parameters;
  for (const auto& record : modules) {
    if (record->name == module) AddStringMembers(record->config, parameters);
  }
  m_moduleParams[module] = std::move(parameters);
}

void AddStringMembers(const std::string& json, std::map<std::string, std::string>& values) {
  const CJsonView object = CJsonView::ParseOrNull(json);
  for (const std::string& name : object.MemberNames()) {
    if (const auto text = object[name].Text()) values.emplace(name, *text);
  }
}
