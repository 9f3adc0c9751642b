#include "biz/DriverManagerPlugin.h"

#include "Common/suite/DigitalCertify.h"
#include "Common/system/Logger.h"
#include "Common/system/ModulePath.h"
#include "Platform/Handle.h"

IPlugin* LoadSurveyorPlugin() {
  const CStringW path = GetExeFolder() + L"Plugins\\DeviceSurveyor.dll";
  if (!VerifyFileSignature(path)) {
    LOG_ERROR(L"验签失败:%s", path);
    return nullptr;
  }
  CModuleHandle module(LoadLibraryW(path));
  const auto getPluginInstance = FindExport<decltype(GetPluginInstance)>(module.Get(), "GetPluginInstance");
  IPlugin* const plugin = getPluginInstance ? getPluginInstance() : nullptr;
  if (plugin) static_cast<void>(module.Detach());
  return plugin;
}

void FillHardwareInfoRequest(CRequest& request, bool asynchronous) {
  request.firstEcho = 1;
  request.secondEcho = 1;
  request.asynchronous = asynchronous ? CRequest::kAsynchronous : 0;
  request.command = L"Get-HardwareInfo";
  request.requestName = L"GetHardwareInfoRequest";
}
