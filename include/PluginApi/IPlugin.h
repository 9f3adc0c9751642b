#pragma once

#include <windows.h>

#include "PluginApi/Messages.h"

// Everything in this folder is a contract between separately built modules: the order of fields and
// of virtual functions must not change.

class IPlugin;

// The host as a plug-in sees it.
class IPluginHost {
 public:
  // A loaded plug-in, which stays the host's, or null.
  virtual IPlugin* FindPlugin(const wchar_t* name) = 0;
  // The JSON text of a configuration section, which stays the host's, or null.
  virtual const char* GetConfigSection(const char* name) = 0;

 protected:
  ~IPluginHost() = default;
};

// Runs on the thread that executes the request, and owns the response.
using ResponseCallback = void (*)(CResponse* response);

class IPlugin {
 public:
  // A plug-in exports these members, so they are written out and always emitted.
  [[gnu::used]] IPlugin() noexcept : m_host(nullptr), m_module(nullptr) {}
  [[gnu::used]] IPlugin(const IPlugin& other) noexcept : m_host(other.m_host), m_module(other.m_module) {}
  // Moving copies both fields as copying does: they are borrowed, and the source keeps them.
  [[gnu::used]] IPlugin(IPlugin&& other) noexcept : m_host(other.m_host), m_module(other.m_module) {}
  [[gnu::used]] IPlugin& operator=(const IPlugin& other) noexcept {
    if (this != &other) {
      m_host = other.m_host;
      m_module = other.m_module;
    }
    return *this;
  }
  [[gnu::used]] IPlugin& operator=(IPlugin&& other) noexcept { return *this = other; }

  virtual int Reserved(int, int, int) = 0;

  // An accepted request belongs to the plug-in. One that is turned away, because another thread's
  // request is running, stays the caller's. The result belongs to the caller unless it has also gone
  // to the callback: then it is not a second answer, and may be deleted already.
  virtual CResponse* HandleAppRequest(CRequest* request, ResponseCallback callback, int context) = 0;

  virtual const char* GetName() = 0;
  virtual void Stop() = 0;
  [[gnu::used]] virtual void Cancel() {}

  // Both are set by whoever loads the plug-in.
  IPluginHost* m_host;
  HMODULE m_module;

 protected:
  ~IPlugin() = default;
};

// Every plug-in DLL exports this, and answers the same object each time.
extern "C" IPlugin* GetPluginInstance();
