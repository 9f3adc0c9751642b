#include "Common/identity/ServiceStarter.h"

#include <windows.h>

#include "Platform/Handle.h"

namespace {

using CServiceHandle = CUniqueHandle<TNullHandleTraits<SC_HANDLE, CloseServiceHandle>>;

constexpr int kStatusPolls = 30;
constexpr DWORD kPollIntervalMs = 50;

}  // namespace

int StartServiceIfStopped(const wchar_t* serviceName) {
  const CServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return 0;
  const CServiceHandle service(OpenServiceW(manager.Get(), serviceName, SERVICE_ALL_ACCESS));
  if (!service) return 0;

  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.Get(), &status)) return 1;
  bool asked = false;
  if (status.dwCurrentState == SERVICE_STOPPED) {
    asked = StartServiceW(service.Get(), 0, nullptr);
  } else if (status.dwCurrentState == SERVICE_PAUSED) {
    asked = ControlService(service.Get(), SERVICE_CONTROL_CONTINUE, &status);
  }
  if (!asked) return 1;

  // Only a service that stops again ends the wait early: one that comes up is given the whole time,
  // which callers have always had before their first query.
  for (int poll = 0; poll < kStatusPolls; ++poll) {
    Sleep(kPollIntervalMs);
    if (!QueryServiceStatus(service.Get(), &status) || status.dwCurrentState == SERVICE_STOPPED) break;
  }
  return 1;
}
