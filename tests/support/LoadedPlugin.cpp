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

// The callback has no context of its own. A synchronous request answers before HandleAppRequest returns.
TResponses* g_collected = nullptr;

void Collect(CResponse* response) { g_collected->emplace_back(response); }

}  // namespace

CStringW InstallPlugin() {
  CStringW path = GetExeFolder() + L"Plugins\\DeviceSurveyor.dll";
  if (!Exists(path)) PutFile(path, GetFile(BuildPath(L"stage/Plugins/DeviceSurveyor.dll")));
  return path;
}

CLoadedPlugin::CLoadedPlugin(const CStringW& path) : m_module(LoadLibraryW(path)) {
  const auto getInstance = FindExport<decltype(GetPluginInstance)>(Module(), "GetPluginInstance");
  if (!getInstance) throw std::runtime_error("Cannot load the plug-in");
  m_plugin = getInstance();
  m_plugin->m_module = Module();
}

TResponses CLoadedPlugin::Ask(const CStringW& command) const {
  TResponses responses;
  g_collected = &responses;
  m_plugin->HandleAppRequest(MakeRequest(command).release(), Collect, 0);
  g_collected = nullptr;
  return responses;
}

const CHardwareInfoResponse& Category(const TResponses& responses, EHardwareItem category) {
  for (const auto& response : responses) {
    const auto& hardware = static_cast<const CHardwareInfoResponse&>(*response);
    if (hardware.category == category) return hardware;
  }
  throw std::runtime_error("No such category");
}

std::unique_ptr<CRequest> MakeRequest(const CStringW& command, int asynchronous, const CTestEvent* deleted) {
  auto request = std::make_unique<CWatchedRequest>(deleted);
  request->firstEcho = 7;
  request->secondEcho = 8;
  request->asynchronous = asynchronous;
  request->command = command;
  return request;
}
