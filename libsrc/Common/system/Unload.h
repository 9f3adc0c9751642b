#pragma once

#include <atomic>

// Set by the DLL's entry when the host frees the DLL, before the static destructors run. It stays false
// in a program and when the process ends.
extern std::atomic<bool> g_bUnloading;

// Owns an object that lives as long as the DLL is loaded. It is deleted when the host frees the DLL, and
// left alone when the process ends: the other threads are gone then, perhaps stopped inside it.
template <typename T>
class CKeptWhileLoaded {
 public:
  CKeptWhileLoaded() = default;
  ~CKeptWhileLoaded() {
    if (!g_bUnloading) return;
    delete m_object;
    m_object = nullptr;
  }
  CKeptWhileLoaded(const CKeptWhileLoaded&) = delete;
  CKeptWhileLoaded& operator=(const CKeptWhileLoaded&) = delete;

  T* Get() const { return m_object; }
  // Once, for an object that is new.
  void Set(T* object) { m_object = object; }

 private:
  T* m_object = nullptr;
};
