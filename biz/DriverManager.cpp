#include "biz/DriverManager.h"

#include <exception>

#include "Common/system/Logger.h"
#include "Platform/Handle.h"

constinit std::atomic<CDriverManager*> g_pDriverManager = nullptr;
constinit std::atomic<HANDLE> g_hHardwareInfoEvent = nullptr;

CDriverManager& GetDriverManager() {
  // Never deleted: the static holds a pointer, so unloading destroys nothing that a late thread may use.
  static CDriverManager* const manager = [] {
    auto* const created = new CDriverManager();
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
