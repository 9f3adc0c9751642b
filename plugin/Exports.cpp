// The DLL's entry points; Exports.def lists them.

#include "PluginApi/IPlugin.h"
#include "plugin/DeviceSurveyor.h"

IPlugin* GetPluginInstance() {
  try {
    return &CDeviceSurveyor::Instance();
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
