#include "asynchttp/async/EventObserver.h"

#include <algorithm>

#include "asynchttp/async/AsyncCallback.h"

namespace tdwutil {

CEventObserver::CEventObserver() : m_state(std::make_shared<TObserverState>()) {}

CEventObserver::~CEventObserver() {
  DetachSources();
  CancelCallbacks();
}

void CEventObserver::AddSource(IEventSource* source) { m_sources.insert(source); }

void CEventObserver::DetachSources() {
  for (IEventSource* const source : std::exchange(m_sources, {})) source->OnObserverGone(this);
}

void CEventObserver::AddCallback(IAsyncCallback* callback) {
  CSlimLockHolder holder(m_state->lock);
  m_state->callbacks.insert(callback);
}

void CEventObserver::RemoveCallback(IAsyncCallback* callback) {
  CSlimLockHolder holder(m_state->lock);
  m_state->callbacks.erase(callback);
}

void CEventObserver::CancelCallbacks() {
  TObserverState& state = *m_state;
  CSlimLockHolder holder(state.lock);
  for (IAsyncCallback* const callback : std::exchange(state.callbacks, {})) callback->Cancel(1);

  // A handler on this very thread is the caller itself, a few frames up.
  const DWORD self = GetCurrentThreadId();
  const auto elsewhere = [self](DWORD thread) { return thread != self; };
  while (std::ranges::any_of(state.deliveringThreads, elsewhere)) holder.Wait(state.deliveryEnded);
}

}  // namespace tdwutil
