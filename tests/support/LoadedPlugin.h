#pragma once

#include <memory>
#include <vector>

#include "PluginApi/HardwareInfoResponse.h"
#include "PluginApi/IPlugin.h"
#include "tests/support/Sandbox.h"

// Copies the built DLL to where a host has it, Plugins\DeviceSurveyor.dll, and answers that path.
CStringW InstallPlugin();

// The responses of one request. Their texts and destructors live in the DLL: they go while it is loaded.
using TResponses = std::vector<std::unique_ptr<CResponse>>;

// The built DLL, loaded as a host loads it.
class CLoadedPlugin {
 public:
  explicit CLoadedPlugin(const CStringW& path = InstallPlugin());

  IPlugin* Get() const { return m_plugin; }
  IPlugin* operator->() const { return m_plugin; }
  HMODULE Module() const { return m_module.Get(); }
  void Free() { m_module.Reset(); }

  // What a synchronous request with that command hands to its callback.
  TResponses Ask(const CStringW& command) const;

 private:
  CModuleHandle m_module;
  IPlugin* m_plugin = nullptr;
};

// A request that sets the event, if there is one, when it is deleted.
std::unique_ptr<CRequest> MakeRequest(const CStringW& command, int asynchronous = 0,
                                      const CTestEvent* deleted = nullptr);

// The hardware response of that category; throws when there is none.
const CHardwareInfoResponse& Category(const TResponses& responses, EHardwareItem category);
