#pragma once

#include <windows.h>

#include <memory>
#include <set>
#include <vector>

#include "asynchttp/async/SlimLock.h"

namespace tdwutil {

class CEventObserver;
class IAsyncCallback;

// Something that an observer has registered with, told when the observer goes away.
class IEventSource {
 public:
  virtual void OnObserverGone(CEventObserver* observer) = 0;

 protected:
  ~IEventSource() = default;
};

// What an observer's callbacks share with it. It outlives the observer for as long as a callback holds it,
// so a late callback finds a lock and a list, never freed memory.
struct TObserverState {
  CSlimLock lock;
  CONDITION_VARIABLE deliveryEnded = CONDITION_VARIABLE_INIT;
  std::set<IAsyncCallback*> callbacks;   // Those with results outstanding.
  std::vector<DWORD> deliveringThreads;  // One entry per handler running now.
};

// The base of an object that has callbacks in flight. Results are delivered on other threads; once
// CancelCallbacks has returned, none of the listed callbacks calls the object any more.
//
// The observer's own destructor runs after its derived class's. A derived class whose handlers use its
// members calls CancelCallbacks first in its destructor.
class CEventObserver {
 public:
  CEventObserver();
  CEventObserver(const CEventObserver&) = delete;
  CEventObserver& operator=(const CEventObserver&) = delete;
  virtual ~CEventObserver();

  void AddSource(IEventSource* source);
  // Tells every source that this observer is gone, and forgets them.
  void DetachSources();

  void AddCallback(IAsyncCallback* callback);
  void RemoveCallback(IAsyncCallback* callback);
  // Cancels every listed callback and waits for the handlers that run on other threads to return.
  void CancelCallbacks();

  const std::shared_ptr<TObserverState>& GetState() const noexcept { return m_state; }

 private:
  std::set<IEventSource*> m_sources;
  std::shared_ptr<TObserverState> m_state;
};

}  // namespace tdwutil
