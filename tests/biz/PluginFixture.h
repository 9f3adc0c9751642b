#pragma once

#include <windows.h>

#include <memory>

#include <gmock/gmock.h>

#include "Common/system/ModulePath.h"
#include "biz/IDriverManager.h"
#include "tests/support/Certificates.h"
#include "tests/support/Deployment.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

// The built DLL in the host's Plugins folder with its settings, on the simulated laptop, and the manager
// that it answers for a host whose records name services on loopback.
class PluginOnLaptopTest : public testing::Test {
 protected:
  // Installs and loads the DLL, signed or not, and attaches the host, whose records are filled in by then.
  void LoadPlugin(bool signedPlugin) {
    if (signedPlugin) SignFile(InstallPlugin());
    InstallSettings(MakeSettings(), GetExeFolder() + L"Plugins\\");
    m_plugin = std::make_unique<CLoadedPlugin>();
    m_machine->Attach(m_plugin->Module());
    manager = FindExport<decltype(AttachHostServices)>(m_plugin->Module(), "AttachHostServices")(&host);
  }

  const CLoadedPlugin& Plugin() const { return *m_plugin; }
  CStringW PluginPath() const { return GetModulePath(m_plugin->Module()); }

  CTestServer server;
  CFakeHostServices host;
  IDriverManager* manager = nullptr;

 private:
  std::unique_ptr<CSimulatedMachine> m_machine =
      CSimulatedMachine::FromFile(SourcePath(L"tests\\machines\\laptop.json"));
  std::unique_ptr<CLoadedPlugin> m_plugin;
};
