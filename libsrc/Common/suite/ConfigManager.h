#pragma once

#include <memory>

#include "Common/suite/ConfigModel.h"
#include "Platform/CStringW.h"

// The suite's configuration as its users see it. Texts are UTF-8 and live as long as the DLL; a key or
// name that is absent, or a configuration that could not be read, gives "" or null.
class IConfigManager {
 public:
  virtual void Load() = 0;
  virtual const char* GetModuleParam(const char* module, const char* key) = 0;
  virtual const char* GetModuleConfig(const char* module) = 0;
  virtual const TApiInfo* GetApi(const char* name) = 0;
  virtual const char* GetConfig(const char* key) = 0;
  virtual const char* GetVersion() = 0;
  // A setting of the override file.
  virtual CStringW GetParameter(const CStringW& name) = 0;

 protected:
  ~IConfigManager() = default;
};

class CConfigManager final : public IConfigManager {
 public:
  void Load() override;
  const char* GetModuleParam(const char* module, const char* key) override;
  const char* GetModuleConfig(const char* module) override;
  const TApiInfo* GetApi(const char* name) override;
  const char* GetConfig(const char* key) override;
  const char* GetVersion() override;
  CStringW GetParameter(const CStringW& name) override;

 private:
  std::unique_ptr<CConfigModel> m_model;
};

// Read on the first call, from any thread, and never again.
CConfigManager& GetConfigManager();

// A parameter: the host's, else the wrapper DLL's when the wrapper serves them, else the configuration's.
// Never null.
const char* GetPluginParameter(const char* name);
