#pragma once

#include <windows.h>

#include <utility>

// The sole owner of a Windows handle. Traits name its Type, its Invalid() value and how to Close() it.
template <typename Traits>
class CUniqueHandle {
 public:
  using Type = typename Traits::Type;

  CUniqueHandle() noexcept = default;
  explicit CUniqueHandle(Type handle) noexcept : m_handle(handle) {}
  CUniqueHandle(CUniqueHandle&& other) noexcept : m_handle(other.Detach()) {}
  CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
    Reset(other.Detach());
    return *this;
  }
  ~CUniqueHandle() { Reset(); }

  explicit operator bool() const noexcept { return m_handle != Traits::Invalid(); }
  Type Get() const noexcept { return m_handle; }

  // For an out parameter; closes what was held.
  Type* Put() noexcept {
    Reset();
    return &m_handle;
  }

  [[nodiscard]] Type Detach() noexcept { return std::exchange(m_handle, Traits::Invalid()); }

  void Reset(Type handle = Traits::Invalid()) noexcept {
    const Type old = std::exchange(m_handle, handle);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

 private:
  Type m_handle = Traits::Invalid();
};

// For the handles whose functions fail with null.
template <typename T, auto CloseFunction>
struct TNullHandleTraits {
  using Type = T;
  static Type Invalid() noexcept { return Type{}; }
  static void Close(Type handle) noexcept { CloseFunction(handle); }
};

// For the handles whose functions fail with INVALID_HANDLE_VALUE.
template <auto CloseFunction>
struct TFileHandleTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type handle) noexcept { CloseFunction(handle); }
};

using CHandle = CUniqueHandle<TNullHandleTraits<HANDLE, CloseHandle>>;
using CFileHandle = CUniqueHandle<TFileHandleTraits<CloseHandle>>;
using CFindHandle = CUniqueHandle<TFileHandleTraits<FindClose>>;
using CKeyHandle = CUniqueHandle<TNullHandleTraits<HKEY, RegCloseKey>>;
using CModuleHandle = CUniqueHandle<TNullHandleTraits<HMODULE, FreeLibrary>>;

// A block from LocalAlloc.
template <typename T>
using CLocalPtr = CUniqueHandle<TNullHandleTraits<T*, LocalFree>>;

// GetProcAddress with the export's real type. A null module has no exports.
template <typename Function>
Function* FindExport(HMODULE module, const char* name) noexcept {
  if (!module) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
