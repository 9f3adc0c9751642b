#pragma once

#include <atomic>
#include <string>

#include "Common/system/CriticalSection.h"
#include "PluginApi/IPlugin.h"

// The plug-in object. It dispatches one request at a time and turns any other away at once.
class CDeviceSurveyor : public IPlugin {
 public:
  static CDeviceSurveyor& Instance();

  int Reserved(int, int, int) override { return 0; }
  CResponse* HandleAppRequest(CRequest* request, ResponseCallback callback, int context) override;
  const char* GetName() override { return m_name.c_str(); }
  void Stop() override { m_cancelled = true; }
  void Cancel() override { m_cancelled = true; }
  virtual ~CDeviceSurveyor();

  bool IsCancelled() const { return m_cancelled; }

 private:
  CDeviceSurveyor();

  CCriticalSection m_lock;
  std::string m_name;
  std::atomic<bool> m_cancelled = false;  // Never cleared.
};
