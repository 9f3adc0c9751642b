#include "tests/support/ServiceState.h"

DWORD ServiceState(const wchar_t* name) {
  const CServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const CServiceHandle service(OpenServiceW(manager.Get(), name, SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  return QueryServiceStatus(service.Get(), &status) ? status.dwCurrentState : 0;
}
