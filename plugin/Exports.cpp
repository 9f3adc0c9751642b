// The DLL's entry points; Exports.def lists them.

#include "Common/suite/HostServices.h"
#include "PluginApi/IPlugin.h"
#include "biz/DriverManager.h"
#include "plugin/DeviceSurveyor.h"

IPlugin* GetPluginInstance() {
  try {
    return &CDeviceSurveyor::Instance();
  } catch (...) {
    return nullptr;
  }
}

// A host hands over its services, or null to take them back, and gets the web-service client.
extern "C" IDriverManager* AttachHostServices(IHostServices* host) {
  g_pHostServices = host;
  try {
    return &GetDriverManager();
  } catch (...) {
    return nullptr;
  }
}

// Does nothing. Other modules of the suite import both members.
class FileLogger {
 public:
  [[gnu::used]] static bool ReadLogger(CStringW&, unsigned) { return true; }
  [[gnu::used]] FileLogger& operator=(const FileLogger&) { return *this; }
};
