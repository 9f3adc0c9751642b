#include <windows.h>

#include <thread>

#include <gmock/gmock.h>

#include "biz/DriverManager.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(DriverManager, IsMadeOnceWithOneAutoResetEventEvenWhenTwoThreadsAskFirst) {
  ASSERT_EQ(g_pDriverManager.load(), nullptr);
  const CTestEvent go;
  CDriverManager* seen[2] = {};
  std::thread first([&] { seen[0] = go.Wait() ? &GetDriverManager() : nullptr; });
  std::thread second([&] { seen[1] = go.Wait() ? &GetDriverManager() : nullptr; });
  go.Set();
  first.join();
  second.join();

  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(g_pDriverManager.load(), seen[0]);
  const HANDLE event = g_hHardwareInfoEvent.load();
  ASSERT_NE(event, nullptr);
  // A host may call Init again; a report waiting on the event must still be woken.
  EXPECT_EQ(seen[0]->Init(), event);

  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
