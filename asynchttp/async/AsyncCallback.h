#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <type_traits>

#include "Platform/ScopeExit.h"
#include "asynchttp/async/Any.h"
#include "asynchttp/async/AsyncResult.h"
#include "asynchttp/async/EventObserver.h"

namespace tdwutil {

// The receiver of an asynchronous operation's results. Before each delivery the deliverer sets
// autoDelete: true for the final one, false for those in between (the chunks of a streamed body).
// OnResult owns the result it is given; a receiver whose autoDelete is set deletes itself afterwards.
class IAsyncCallback {
 public:
  virtual void OnResult(CAsyncResult* result) = 0;
  // detached: the owner is gone, so its list of callbacks is not to be touched.
  virtual void Cancel(int detached) = 0;
  virtual ~IAsyncCallback() = default;

  bool autoDelete = true;
};

// Forwards a result to a member function of its owner, which lists it until the final delivery. A
// callback that the owner has cancelled, or outlived, only frees the result.
template <typename T>
class CAsyncCallback final : public IAsyncCallback {
 public:
  // Handlers take the result, which stays the callback's, and copies of as many user values as they name.
  using Handler0 = void (T::*)(CAsyncResult* result);
  using Handler1 = void (T::*)(CAsyncResult* result, CAny first);
  using Handler2 = void (T::*)(CAsyncResult* result, CAny first, CAny second);
  using Handler3 = void (T::*)(CAsyncResult* result, CAny first, CAny second, CAny third);

  CAsyncCallback(T* target, Handler1 handler, CAny first) {
    Attach(target);
    SetHandler(handler, std::move(first));
  }
  ~CAsyncCallback() override { Unlist(); }

  // Forgets the handlers and lists this callback with a new owner, which may be null.
  void Attach(T* target) {
    static_assert(std::is_base_of_v<CEventObserver, T>, "The owner lists its callbacks");
    m_handler0 = {};
    m_handler1 = {};
    m_handler2 = {};
    m_handler3 = {};
    m_cancelled = 0;
    Unlist();
    m_target = target;
    m_state = target ? static_cast<CEventObserver*>(target)->GetState() : nullptr;
    if (target) static_cast<CEventObserver*>(target)->AddCallback(this);
  }

  void SetHandler(Handler0 handler) { m_handler0 = handler; }
  void SetHandler(Handler1 handler, CAny first) {
    m_handler1 = handler;
    m_first = std::move(first);
  }
  void SetHandler(Handler2 handler, CAny first, CAny second) {
    m_handler2 = handler;
    m_first = std::move(first);
    m_second = std::move(second);
  }
  void SetHandler(Handler3 handler, CAny first, CAny second, CAny third) {
    m_handler3 = handler;
    m_first = std::move(first);
    m_second = std::move(second);
    m_third = std::move(third);
  }

  void OnResult(CAsyncResult* result) override {
    const std::unique_ptr<CAsyncCallback> self(autoDelete ? this : nullptr);  // Goes after the result.
    const std::unique_ptr<CAsyncResult> owned(result);
    if (m_target) Deliver(owned.get());
  }

  // The owner's list is reached through the shared state, which outlives the owner, so a detached
  // callback needs no care of its own.
  void Cancel(int /*detached*/) override { m_cancelled = 1; }

 private:
  void Deliver(CAsyncResult* result) {
    TObserverState& state = *m_state;
    const DWORD thread = GetCurrentThreadId();
    {
      CSlimLockHolder holder(state.lock);
      if (m_cancelled) return;
      state.deliveringThreads.push_back(thread);
    }
    // Tell an owner that is being destroyed meanwhile that it may go on, whatever the handler does.
    const CScopeExit ended([&state, thread] {
      CSlimLockHolder holder(state.lock);
      state.deliveringThreads.erase(std::ranges::find(state.deliveringThreads, thread));
      WakeAllConditionVariable(&state.deliveryEnded);
    });
    Call(result);
  }

  void Unlist() {
    if (!m_state) return;
    CSlimLockHolder holder(m_state->lock);
    m_state->callbacks.erase(this);
  }

  void Call(CAsyncResult* result) {
    if (m_handler0) {
      (m_target->*m_handler0)(result);
    } else if (m_handler1) {
      (m_target->*m_handler1)(result, m_first);
    } else if (m_handler2) {
      (m_target->*m_handler2)(result, m_first, m_second);
    } else if (m_handler3) {
      (m_target->*m_handler3)(result, m_first, m_second, m_third);
    }
  }

  CAny m_first;
  CAny m_second;
  CAny m_third;
  T* m_target = nullptr;
  std::shared_ptr<TObserverState> m_state;  // The owner's, kept for as long as this callback lives.
  Handler0 m_handler0 = nullptr;
  Handler1 m_handler1 = nullptr;
  Handler2 m_handler2 = nullptr;
  Handler3 m_handler3 = nullptr;
  std::atomic<int> m_cancelled = 0;
};

// A new callback that passes the result and a copy of the user value to the owner's handler.
template <typename T>
CAsyncCallback<T>* MakeAsyncCallback(T* target, typename CAsyncCallback<T>::Handler1 handler, CAny value) {
  return new CAsyncCallback<T>(target, handler, std::move(value));
}

}  // namespace tdwutil
