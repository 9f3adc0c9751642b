#pragma once

#include <windows.h>

#include <wbemcli.h>

#include <atomic>
#include <utility>
#include <vector>

#include "Common/text/Json.h"

namespace sim {

// {5E1A7C3B-0D2F-4B61-9A44-2C8E710B935D}: answered by the machine's objects alone, so that
// CoSetProxyBlanket can tell them.
inline constexpr IID kSimulatedObject = {0x5E1A7C3B, 0x0D2F, 0x4B61, {0x9A, 0x44, 0x2C, 0x8E, 0x71, 0x0B, 0x93, 0x5D}};

// The machine's objects that are alive, so that a test can tell a reference that a client never released.
inline std::atomic<LONG> g_liveWmiObjects = 0;

// The counted references and the interfaces of one of the machine's WMI objects.
template <typename Interface>
class TComObject : public Interface {
 public:
  TComObject() { ++g_liveWmiObjects; }
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == __uuidof(Interface) || iid == kSimulatedObject) {
      this->AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~TComObject() { --g_liveWmiObjects; }

 private:
  std::atomic<ULONG> m_references = 1;
};

template <typename Interface>
HRESULT HandOut(Interface* object, Interface** out) {
  *out = object;
  return WBEM_S_NO_ERROR;
}

// The properties of an object, each named as the machine spells it.
using TProperties = std::vector<std::pair<CStringW, CJsonView>>;

// An instance of that class, holding one reference, which answers its properties as WMI delivers them.
IWbemClassObject* NewWbemObject(CStringW className, TProperties properties);

}  // namespace sim
