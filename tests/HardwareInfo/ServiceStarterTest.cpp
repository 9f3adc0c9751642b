#include <windows.h>

#include <gtest/gtest.h>

#include "HardwareInfo/SystemResourceRetrieval.h"
#include "tests/support/ServiceState.h"
#include "tests/support/SimulatedMachine.h"

namespace {

// WMI's three services in each state that they can be found in; each runs afterwards.
TEST(EnsureServiceRunning, StartsAStoppedServiceContinuesAPausedOneAndLeavesARunningOne) {
  const CAttachedMachine machine(R"({"services": {"RpcSs": "running", "Winmgmt": "stopped", "wmiApSrv": "paused"}})");
  for (const wchar_t* service : {L"RpcSs", L"Winmgmt", L"wmiApSrv"}) {
    EXPECT_EQ(EnsureServiceRunning(service), 1) << service;
    EXPECT_EQ(ServiceState(service), static_cast<DWORD>(SERVICE_RUNNING)) << service;
  }
}

// Whatever happens after the service was opened, it counts as done.
TEST(EnsureServiceRunning, AnswersWhetherTheServiceCouldBeOpened) {
  {
    const CAttachedMachine machine(R"({"services": {"Winmgmt": "stopped"},
        "failures": [{"call": "StartServiceW"}, {"call": "ChangeServiceConfigW"}]})");
    EXPECT_EQ(EnsureServiceRunning(L"Winmgmt"), 1);
    EXPECT_EQ(ServiceState(L"Winmgmt"), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(EnsureServiceRunning(L"wmiApSrv"), 0);
  }
  const CAttachedMachine machine(R"({"services": {"RpcSs": "running"}, "failures": [{"call": "OpenSCManagerW"}]})");
  EXPECT_EQ(EnsureServiceRunning(L"RpcSs"), 0);
}

}  // namespace
