#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <new>

#include "Platform/Handle.h"

template <typename Interface>
struct TComTraits {
  using Type = Interface*;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type object) noexcept { object->Release(); }
};

// Owns one reference to a COM object.
template <typename Interface>
class CComPtr : public CUniqueHandle<TComTraits<Interface>> {
 public:
  using CUniqueHandle<TComTraits<Interface>>::CUniqueHandle;

  Interface* operator->() const noexcept { return this->Get(); }
  void** PutVoid() noexcept { return reinterpret_cast<void**>(this->Put()); }
};

class CComBSTR : public CUniqueHandle<TNullHandleTraits<BSTR, SysFreeString>> {
 public:
  explicit CComBSTR(const wchar_t* text) : CUniqueHandle(SysAllocString(text)) {
    if (text && !*this) throw std::bad_alloc();
  }
};

class CComVariant : public VARIANT {
 public:
  CComVariant() noexcept : VARIANT{} {}
  CComVariant(CComVariant&& other) noexcept : VARIANT(other) { other.vt = VT_EMPTY; }
  CComVariant& operator=(CComVariant&&) = delete;
  ~CComVariant() { VariantClear(this); }
};

// Initialises COM on this thread and, when that succeeded, balances it at the end of the scope.
class CComInitializer {
 public:
  explicit CComInitializer(COINIT model) noexcept : m_result(CoInitializeEx(nullptr, model)) {}
  CComInitializer(const CComInitializer&) = delete;
  CComInitializer& operator=(const CComInitializer&) = delete;
  ~CComInitializer() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }

  // A thread that already lives in the other kind of apartment can use COM as well.
  bool IsUsable() const noexcept { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

 private:
  HRESULT m_result;
};
