#pragma once

#include <memory>

#include "PluginApi/IPlugin.h"
#include "tests/support/Sandbox.h"

// Copies the built DLL to where a host has it, Plugins\DeviceSurveyor.dll, and answers that path.
CStringW InstallPlugin();

// The built DLL, loaded as a host loads it.
class CLoadedPlugin {
 public:
  explicit CLoadedPlugin(const CStringW& path = InstallPlugin());

  IPlugin* Get() const { return m_plugin; }
  IPlugin* operator->() const { return m_plugin; }
  HMODULE Module() const { return m_module.Get(); }
  void Free() { m_module.Reset(); }

 private:
  CModuleHandle m_module;
  IPlugin* m_plugin = nullptr;
};

// A request that sets the event, if there is one, when it is deleted.
std::unique_ptr<CRequest> MakeRequest(const CStringW& command, int asynchronous = 0,
                                      const CTestEvent* deleted = nullptr);
