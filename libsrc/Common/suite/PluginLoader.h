#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "PluginApi/ShimExports.h"

namespace PluginLoader {

// The wrapper DLL's own plug-in protocol: present only when all four of its exports are.
class CPlugin {
 public:
  // Null when an export is missing.
  static std::unique_ptr<CPlugin> Create(HMODULE module);

  explicit CPlugin(HMODULE module, bool ownsModule = false) : m_module(module), m_ownsModule(ownsModule) {}
  CPlugin(const CPlugin&) = delete;
  CPlugin& operator=(const CPlugin&) = delete;

  // The suite's other modules share this class: Initialize and Action keep the first two slots.
  virtual bool Initialize();
  virtual int32_t Action(int32_t first, int32_t second, int32_t third);
  virtual ~CPlugin();

 private:
  decltype(&tdw_plugin_ininitialize) m_initialize = nullptr;
  decltype(&tdw_plugin_action) m_action = nullptr;
  decltype(&tdw_plugin_buffer_allocate) m_allocate = nullptr;
  decltype(&tdw_plugin_buffer_free) m_free = nullptr;
  HMODULE m_module;
  bool m_ownsModule;
};

}  // namespace PluginLoader
