#pragma once

#include <windows.h>

#include <memory>
#include <utility>

template <typename T>
class CWeakRefPtr;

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
    if (owner) m_counter = new TCounter{1, owner.get(), 1};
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
  void Reset() noexcept { const CRefPtr released(std::move(*this)); }
  void Reset(T* object) { *this = CRefPtr(object); }

  T* Get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  T& operator*() const noexcept { return *m_object; }
  explicit operator bool() const noexcept { return m_object != nullptr; }

 private:
  friend class CWeakRefPtr<T>;

  struct TCounter {
    LONG count;
    T* object;
    LONG weak;  // The weak references, and one for all the owners together: the block goes at 0.
  };

  // Adopts a reference that the caller has counted already.
  CRefPtr(T* object, TCounter* counter) noexcept : m_object(object), m_counter(counter) {}

  static void Release(TCounter* counter) noexcept {
    if (!counter || InterlockedDecrement(&counter->count) != 0) return;
    delete counter->object;
    ReleaseBlock(counter);
  }
  static void ReleaseBlock(TCounter* counter) noexcept {
    if (InterlockedDecrement(&counter->weak) == 0) delete counter;
  }

  T* m_object = nullptr;
  TCounter* m_counter = nullptr;
};

// Names an object that CRefPtr owns without keeping it alive: an object may hold one to itself, and
// still go when its last owner lets go.
template <typename T>
class CWeakRefPtr {
 public:
  CWeakRefPtr() noexcept = default;
  explicit CWeakRefPtr(const CRefPtr<T>& owner) noexcept : m_counter(owner.m_counter) { AddWeak(); }
  CWeakRefPtr(const CWeakRefPtr& other) noexcept : m_counter(other.m_counter) { AddWeak(); }
  ~CWeakRefPtr() {
    if (m_counter) CRefPtr<T>::ReleaseBlock(m_counter);
  }
  CWeakRefPtr& operator=(CWeakRefPtr other) noexcept {
    std::swap(m_counter, other.m_counter);
    return *this;
  }

  // A new owner, or an empty pointer once the object is gone.
  CRefPtr<T> Lock() const noexcept {
    if (!m_counter) return {};
    for (LONG count = m_counter->count; count > 0;) {
      const LONG seen = InterlockedCompareExchange(&m_counter->count, count + 1, count);
      if (seen == count) return CRefPtr<T>(m_counter->object, m_counter);
      count = seen;
    }
    return {};
  }

 private:
  void AddWeak() noexcept {
    if (m_counter) InterlockedIncrement(&m_counter->weak);
  }

  typename CRefPtr<T>::TCounter* m_counter = nullptr;
};
