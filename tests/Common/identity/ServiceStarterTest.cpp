#include <windows.h>

#include <gtest/gtest.h>

#include "Common/identity/ServiceStarter.h"
#include "tests/support/ServiceState.h"
#include "tests/support/SimulatedMachine.h"

namespace {

// Wine's WMI service is installed stopped, but an earlier test in this Windows may have started it.
void StopService(const wchar_t* name) {
  const CServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const CServiceHandle service(OpenServiceW(manager.Get(), name, SERVICE_STOP | SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
  // The service control manager signals nothing that a test could wait on.
  for (int poll = 0; poll < 200 && ServiceState(name) != SERVICE_STOPPED; ++poll) Sleep(50);
}

TEST(ServiceStarter, StartsAStoppedServiceAndWaitsForIt) {
  StopService(L"Winmgmt");
  ASSERT_EQ(ServiceState(L"Winmgmt"), static_cast<DWORD>(SERVICE_STOPPED));
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(StartServiceIfStopped(L"Winmgmt"), 1);
  EXPECT_GE(GetTickCount64() - start, 1400u);  // A service that comes up is waited for 30 polls of 50 ms.
  EXPECT_EQ(ServiceState(L"Winmgmt"), static_cast<DWORD>(SERVICE_RUNNING));

  EXPECT_EQ(StartServiceIfStopped(L"Winmgmt"), 1);
  EXPECT_EQ(ServiceState(L"Winmgmt"), static_cast<DWORD>(SERVICE_RUNNING));
}

// Wine has no paused service; on the simulated machine one runs as soon as it is asked to.
TEST(ServiceStarter, ContinuesAPausedServiceAndLeavesARunningOneAlone) {
  const CAttachedMachine machine(R"({"services": {"RpcSs": "running", "wmiApSrv": "paused"}})");

  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(StartServiceIfStopped(L"RpcSs"), 1);
  EXPECT_LT(GetTickCount64() - start, 1400u);  // No wait for a service that was running.

  start = GetTickCount64();
  EXPECT_EQ(StartServiceIfStopped(L"wmiApSrv"), 1);
  EXPECT_GE(GetTickCount64() - start, 1400u);
  EXPECT_EQ(ServiceState(L"wmiApSrv"), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST(ServiceStarter, AServiceThatCannotBeOpenedGivesZero) {
  EXPECT_EQ(StartServiceIfStopped(L"wmiApSrv"), 0);
  EXPECT_EQ(StartServiceIfStopped(L""), 0);
}

}  // namespace
