#include "Common/suite/ConfigManager.h"

#include "Common/suite/ConfigReader.h"
#include "Common/suite/ConfigValue.h"
#include "Common/suite/HostServices.h"
#include "Common/suite/ShimModule.h"
#include "Common/system/StaticTables.h"
#include "Common/system/Unload.h"
#include "Common/text/Convert.h"

namespace {

template <typename Map>
auto Find(const Map& map, const char* key) {
  return key ? map.find(key) : map.end();
}

}  // namespace

void CConfigManager::Load() { m_model = CConfigReader().Read(); }

const char* CConfigManager::GetModuleParam(const char* module, const char* key) {
  return m_model ? m_model->GetModuleParam(module, key) : "";
}

const char* CConfigManager::GetModuleConfig(const char* module) {
  if (!m_model || !module) return "";
  for (const auto& record : m_model->modules) {
    if (record->name == module) return record->config.c_str();
  }
  return "";
}

const TApiInfo* CConfigManager::GetApi(const char* name) {
  if (!m_model) return nullptr;
  const auto found = Find(m_model->apis, name);
  return found == m_model->apis.end() ? nullptr : found->second.get();
}

const char* CConfigManager::GetConfig(const char* key) {
  if (!m_model) return "";
  const auto found = Find(m_model->configValues, key);
  return found == m_model->configValues.end() ? "" : found->second.c_str();
}

const char* CConfigManager::GetVersion() { return m_model ? m_model->version.c_str() : ""; }

CStringW CConfigManager::GetParameter(const CStringW& name) { return GetConfigValue(name, L""); }

CConfigManager& GetConfigManager() {
  // Lives as long as the DLL. A second caller waits for the first load, and a load that finds nothing is
  // not repeated.
  static CKeptWhileLoaded<CConfigManager> manager;
  const CScopedLock lock(GetConfigurationLock());
  if (!manager.Get()) {
    manager.Set(new CConfigManager);
    manager.Get()->Load();
  }
  return *manager.Get();
}

const char* GetPluginParameter(const char* name) {
  if (IHostServices* const host = g_pHostServices.load()) return OrEmpty(host->GetParameter(name));

  const auto authorised = SHIM_EXPORT(SM_Auth_IsTDW);
  if (!authorised || authorised() != 0) return GetConfigManager().GetConfig(name);
  const auto getParameter = SHIM_EXPORT(SM_Plugin_Get_Paramter);
  return OrEmpty(getParameter ? getParameter(name) : nullptr);
}
