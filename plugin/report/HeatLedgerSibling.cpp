#include <memory>

#include "Common/suite/DigitalCertify.h"
#include "Common/system/Logger.h"
#include "Common/system/ModulePath.h"
#include "plugin/DeviceSurveyor.h"
#include "plugin/report/DisplayMemory.h"

namespace {

constexpr wchar_t kSiblingName[] = L"HeatLedger";
constexpr wchar_t kSiblingFile[] = L"HeatLedger.dll";
constexpr wchar_t kGpuMemoryCommand[] = L"get-gpumemsize";

// The host's copy; without a host, the one beside this DLL, once its signature is trusted. A copy that
// this DLL loaded stays loaded until the process ends, since its plug-in object lives in it.
IPlugin* FindSibling() {
  if (IPluginHost* const host = CDeviceSurveyor::Instance().m_host) return host->FindPlugin(kSiblingName);

  const CStringW path = GetCurrentModuleFolderUncached() + kSiblingFile;
  if (!VerifyFileSignature(path)) return nullptr;
  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const auto getPluginInstance = FindExport<decltype(GetPluginInstance)>(module, "GetPluginInstance");
  IPlugin* const plugin = getPluginInstance ? getPluginInstance() : nullptr;
  if (plugin) plugin->m_module = module;
  return plugin;
}

}  // namespace

int QuerySiblingGpuMemory() {
  IPlugin* const sibling = FindSibling();
  if (!sibling) return 0;

  auto request = std::make_unique<CRequest>();
  request->firstEcho = 1;
  request->secondEcho = 1;
  request->command = kGpuMemoryCommand;
  // The request is the sibling's from here on, and its answer ours.
  const std::unique_ptr<CResponse> answer(sibling->HandleAppRequest(request.release(), nullptr, 0));
  if (!answer) return 0;
  LOG_INFO(L"HandleAppRequest2");
  const auto megabytes = answer->data.find(L"data");
  return megabytes == answer->data.end() ? 0 : _wtoi(megabytes->second);
}
