#pragma once

#include <windows.h>

#include <memory>
#include <utility>

// Shares one heap object among several owners, on any threads. The count lives in a block of its own,
// so the object needs no base class; the last owner to let go deletes it through its own type, or
// through its virtual destructor. One CRefPtr variable is not for two threads at once.
template <typename T>
class CRefPtr {
 public:
  CRefPtr() noexcept = default;
  // Takes over a new object; null gives an empty pointer. Should the block not be had, the object is
  // deleted before the exception leaves.
  explicit CRefPtr(T* object) {
    std::unique_ptr<T> owner(object);
    if (owner) m_counter = new TCounter{1, owner.get()};
    m_object = owner.release();
  }
  CRefPtr(const CRefPtr& other) noexcept : m_object(other.m_object), m_counter(other.m_counter) {
    if (m_counter) InterlockedIncrement(&m_counter->count);
  }
  CRefPtr(CRefPtr&& other) noexcept
      : m_object(std::exchange(other.m_object, nullptr)), m_counter(std::exchange(other.m_counter, nullptr)) {}
  ~CRefPtr() { Release(m_counter); }

  CRefPtr& operator=(CRefPtr other) noexcept {
    std::swap(m_object, other.m_object);
    std::swap(m_counter, other.m_counter);
    return *this;
  }

  // Empties this pointer before the reference goes, so that the object's destructor finds it empty.
  void Reset() noexcept {
    m_object = nullptr;
    Release(std::exchange(m_counter, nullptr));
  }
  void Reset(T* object) { *this = CRefPtr(object); }

  T* Get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  T& operator*() const noexcept { return *m_object; }
  explicit operator bool() const noexcept { return m_object != nullptr; }

 private:
  struct TCounter {
    LONG count;
    T* object;
  };

  static void Release(TCounter* counter) noexcept {
    if (!counter || InterlockedDecrement(&counter->count) != 0) return;
    delete counter->object;
    delete counter;
  }

  T* m_object = nullptr;
  TCounter* m_counter = nullptr;
};
