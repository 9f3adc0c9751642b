// The service control manager. "services": {"RpcSs": "running", "Winmgmt": "stopped", "wmiApSrv": "paused"};
// the machine has no other service. A service that is started or continued runs at once.
#include <windows.h>

#include "Common/text/Convert.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"

namespace {

struct TServiceHandle {
  CStringW name;  // Empty for the manager itself.
};

std::shared_ptr<TServiceHandle> Find(SC_HANDLE handle) {
  return sim::Machine().Handles().Find<TServiceHandle>(handle, sim::EKind::kService);
}

// The service that the handle opened, as long as the machine has it.
std::shared_ptr<TServiceHandle> FindService(SC_HANDLE handle) {
  auto service = Find(handle);
  return service && !service->name.IsEmpty() ? service : nullptr;
}

SERVICE_STATUS StatusOf(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_SHARE_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_STOPPED ? 0 : SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
  return status;
}

SC_HANDLE WINAPI AnswerOpenSCManagerW(LPCWSTR computer, LPCWSTR, DWORD) {
  if (computer && *computer) return sim::FailWith(RPC_S_SERVER_UNAVAILABLE, SC_HANDLE{});  // Only this machine.
  if (sim::Machine().Fails("OpenSCManagerW")) return sim::FailWith(ERROR_ACCESS_DENIED, SC_HANDLE{});
  return static_cast<SC_HANDLE>(sim::Machine().Handles().Add(sim::EKind::kService, std::make_shared<TServiceHandle>()));
}

SC_HANDLE WINAPI AnswerOpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD access) {
  const auto opened = Find(manager);
  if (!opened) return SIM_REAL("advapi32.dll", OpenServiceW)(manager, name, access);
  if (!opened->name.IsEmpty() || !name) return sim::FailWith(ERROR_INVALID_HANDLE, SC_HANDLE{});
  if (sim::Machine().Fails("OpenServiceW", name)) return sim::FailWith(ERROR_ACCESS_DENIED, SC_HANDLE{});
  if (!sim::Machine().GetServiceState(name)) return sim::FailWith(ERROR_SERVICE_DOES_NOT_EXIST, SC_HANDLE{});
  return static_cast<SC_HANDLE>(sim::Machine().Handles().Add(
      sim::EKind::kService, std::make_shared<TServiceHandle>(TServiceHandle{CStringW(name)})));
}

BOOL WINAPI AnswerQueryServiceStatus(SC_HANDLE handle, SERVICE_STATUS* status) {
  const auto service = FindService(handle);
  if (!service) return SIM_REAL("advapi32.dll", QueryServiceStatus)(handle, status);
  if (!status) return sim::FailWith(ERROR_INVALID_ADDRESS, FALSE);
  if (sim::Machine().Fails("QueryServiceStatus", service->name.View()))
    return sim::FailWith(ERROR_ACCESS_DENIED, FALSE);
  *status = StatusOf(sim::Machine().GetServiceState(service->name));
  return TRUE;
}

BOOL WINAPI AnswerStartServiceW(SC_HANDLE handle, DWORD count, LPCWSTR* arguments) {
  const auto service = FindService(handle);
  if (!service) return SIM_REAL("advapi32.dll", StartServiceW)(handle, count, arguments);
  if (sim::Machine().Fails("StartServiceW", service->name.View())) {
    return sim::FailWith(ERROR_SERVICE_REQUEST_TIMEOUT, FALSE);
  }
  if (sim::Machine().GetServiceState(service->name) != SERVICE_STOPPED) {
    return sim::FailWith(ERROR_SERVICE_ALREADY_RUNNING, FALSE);
  }
  sim::Machine().SetServiceState(service->name, SERVICE_RUNNING);
  return TRUE;
}

BOOL WINAPI AnswerControlService(SC_HANDLE handle, DWORD control, SERVICE_STATUS* status) {
  const auto service = FindService(handle);
  if (!service) return SIM_REAL("advapi32.dll", ControlService)(handle, control, status);
  if (!status) return sim::FailWith(ERROR_INVALID_ADDRESS, FALSE);
  if (sim::Machine().Fails("ControlService", service->name.View())) {
    return sim::FailWith(ERROR_SERVICE_REQUEST_TIMEOUT, FALSE);
  }
  const DWORD state = sim::Machine().GetServiceState(service->name);
  if (state == SERVICE_STOPPED) return sim::FailWith(ERROR_SERVICE_NOT_ACTIVE, FALSE);
  DWORD next = state;
  switch (control) {
    case SERVICE_CONTROL_CONTINUE: next = SERVICE_RUNNING; break;
    case SERVICE_CONTROL_PAUSE: next = SERVICE_PAUSED; break;
    case SERVICE_CONTROL_STOP: next = SERVICE_STOPPED; break;
    case SERVICE_CONTROL_INTERROGATE: break;
    default: return sim::FailWith(ERROR_INVALID_SERVICE_CONTROL, FALSE);
  }
  sim::Machine().SetServiceState(service->name, next);
  *status = StatusOf(next);
  return TRUE;
}

// Only the start type may change, and the machine keeps nothing of it.
BOOL WINAPI AnswerChangeServiceConfigW(SC_HANDLE handle, DWORD type, DWORD start, DWORD control, LPCWSTR path,
                                       LPCWSTR group, DWORD* tag, LPCWSTR dependencies, LPCWSTR account,
                                       LPCWSTR password, LPCWSTR display) {
  const auto service = FindService(handle);
  if (!service) {
    return SIM_REAL("advapi32.dll", ChangeServiceConfigW)(handle, type, start, control, path, group, tag, dependencies,
                                                          account, password, display);
  }
  if (sim::Machine().Fails("ChangeServiceConfigW", service->name.View()))
    return sim::FailWith(ERROR_ACCESS_DENIED, FALSE);
  return TRUE;
}

BOOL WINAPI AnswerCloseServiceHandle(SC_HANDLE handle) {
  return sim::Machine().Handles().Remove(handle, sim::EKind::kService) ||
         SIM_REAL("advapi32.dll", CloseServiceHandle)(handle);
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("advapi32.dll", OpenSCManagerW),     SIM_ANSWER("advapi32.dll", OpenServiceW),
    SIM_ANSWER("advapi32.dll", QueryServiceStatus), SIM_ANSWER("advapi32.dll", StartServiceW),
    SIM_ANSWER("advapi32.dll", ControlService),     SIM_ANSWER("advapi32.dll", ChangeServiceConfigW),
    SIM_ANSWER("advapi32.dll", CloseServiceHandle),
};

}  // namespace

namespace sim {

std::span<const TAnswer> ServiceAnswers() { return kAnswers; }

}  // namespace sim
