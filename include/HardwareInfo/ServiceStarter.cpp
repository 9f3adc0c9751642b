#include "HardwareInfo/SystemResourceRetrieval.h"
#include "Platform/Handle.h"

namespace {

using CServiceHandle = CUniqueHandle<TNullHandleTraits<SC_HANDLE, CloseServiceHandle>>;

constexpr int kStatusPolls = 30;
constexpr DWORD kPollInterval = 50;  // ms

}  // namespace

int EnsureServiceRunning(const wchar_t* serviceName) {
  const CServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return 0;
  const CServiceHandle service(OpenServiceW(manager.Get(), serviceName, SERVICE_ALL_ACCESS));
  if (!service) return 0;

  ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
  SERVICE_STATUS status = {};
  QueryServiceStatus(service.Get(), &status);
  if (status.dwCurrentState == SERVICE_RUNNING) return 1;

  const bool asked = status.dwCurrentState == SERVICE_STOPPED
                         ? StartServiceW(service.Get(), 0, nullptr)
                         : ControlService(service.Get(), SERVICE_CONTROL_CONTINUE, &status);
  if (!asked) return 1;
  // The caller goes on in any case. The full wait is kept: callers have always had it.
  for (int poll = 0; poll < kStatusPolls; ++poll) {
    if (poll > 0) Sleep(kPollInterval);
    if (!QueryServiceStatus(service.Get(), &status) || status.dwCurrentState == SERVICE_STOPPED) break;
  }
  return 1;
}
