#include "biz/DriverManager.h"

#include <exception>

#include "Common/system/Logger.h"
#include "Common/system/Unload.h"
#include "Platform/Handle.h"

constinit std::atomic<CDriverManager*> g_pDriverManager = nullptr;
constinit std::atomic<HANDLE> g_hHardwareInfoEvent = nullptr;

namespace {

// The manager and its event live as long as the DLL. Each thread that the DLL starts holds a reference on
// it until the thread exits, so when the host frees the DLL no thread is left that can reach either. When
// the process ends, both are left alone: its other threads were stopped wherever they stood.
CKeptWhileLoaded<CDriverManager> g_keptManager;

struct TEventKeptWhileLoaded {
  ~TEventKeptWhileLoaded() {
    if (!g_bUnloading) return;
    if (const HANDLE event = g_hHardwareInfoEvent.exchange(nullptr)) CloseHandle(event);
  }
} g_keptEvent;

}  // namespace

CDriverManager& GetDriverManager() {
  // The static holds a pointer, so only g_keptManager deletes the manager.
  static CDriverManager* const manager = [] {
    auto* const created = new CDriverManager();
    g_keptManager.Set(created);
    created->Init();
    g_pDriverManager = created;
    return created;
  }();
  return *manager;
}

// An auto-reset event without a name. A second call answers the first event, so that a report waiting on
// it is still woken.
HANDLE CDriverManager::Init() {
  HANDLE existing = g_hHardwareInfoEvent.load();
  if (existing) return existing;
  CHandle created(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (g_hHardwareInfoEvent.compare_exchange_strong(existing, created.Get())) return created.Detach();
  return existing;
}

void LogEscapedException(const char* operation) noexcept {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& error) {
    LOG_ERROR(L"%S failed: %S", operation, error.what());
  } catch (...) {
    LOG_ERROR(L"%S failed", operation);
  }
}
