#include "tests/support/LoadedPlugin.h"

#include <stdexcept>

namespace {

class CWatchedRequest final : public CRequest {
 public:
  explicit CWatchedRequest(const CTestEvent* deleted) : m_deleted(deleted) {}
  ~CWatchedRequest() override {
    if (m_deleted) m_deleted->Set();
  }

 private:
  const CTestEvent* m_deleted;
};

}  // namespace

CStringW InstallPlugin() {
  const CStringW path = GetExeFolder() + L"Plugins\\DeviceSurveyor.dll";
  if (!Exists(path)) PutFile(path, GetFile(BuildPath(L"stage/Plugins/DeviceSurveyor.dll")));
  return path;
}

CLoadedPlugin::CLoadedPlugin(const CStringW& path) : m_module(LoadLibraryW(path)) {
  const auto getInstance = FindExport<decltype(GetPluginInstance)>(Module(), "GetPluginInstance");
  if (!getInstance) throw std::runtime_error("Cannot load the plug-in");
  m_plugin = getInstance();
  m_plugin->m_module = Module();
}

std::unique_ptr<CRequest> MakeRequest(const CStringW& command, int asynchronous, const CTestEvent* deleted) {
  auto request = std::make_unique<CWatchedRequest>(deleted);
  request->firstEcho = 7;
  request->secondEcho = 8;
  request->asynchronous = asynchronous;
  request->command = command;
  return request;
}
