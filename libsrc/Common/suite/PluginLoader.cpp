#include "Common/suite/PluginLoader.h"

#include "Platform/Handle.h"

namespace PluginLoader {

std::unique_ptr<CPlugin> CPlugin::Create(HMODULE module) {
  auto plugin = std::make_unique<CPlugin>(module);
  if (!plugin->Initialize()) return nullptr;
  return plugin;
}

CPlugin::~CPlugin() {
  if (m_ownsModule && m_module) FreeLibrary(m_module);
}

bool CPlugin::Initialize() {
  m_initialize = FindExport<decltype(tdw_plugin_ininitialize)>(m_module, "tdw_plugin_ininitialize");
  if (!m_initialize) return false;
  m_action = FindExport<decltype(tdw_plugin_action)>(m_module, "tdw_plugin_action");
  if (!m_action) return false;
  m_allocate = FindExport<decltype(tdw_plugin_buffer_allocate)>(m_module, "tdw_plugin_buffer_allocate");
  if (!m_allocate) return false;
  m_free = FindExport<decltype(tdw_plugin_buffer_free)>(m_module, "tdw_plugin_buffer_free");
  return m_free != nullptr;
}

int32_t CPlugin::Action(int32_t first, int32_t second, int32_t third) {
  return m_action ? m_action(first, second, third) : 0;
}

}  // namespace PluginLoader
