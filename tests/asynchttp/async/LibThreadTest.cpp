/*
 * Starts calls on worker threads and checks that each is run and freed without help from the
 * starter. A probe records what became of a call and signals it through events, on which the test
 * thread waits because the worker keeps its own time. The last test lets a DLL start the worker,
 * to see how long its module stays loaded.
 */
#include <windows.h>

#include <gmock/gmock.h>

#include "asynchttp/async/LibThread.h"
#include "tests/asynchttp/async/CallProbe.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::ElementsAre;
using testing::Ne;

TEST(LibThread, RunsTheCallOnAThreadOfItsOwnAndFreesIt) {
  CCallProbe probe;
  ASSERT_TRUE(tdwutil::StartAsyncCall(tdwutil::MakeAsyncMemFun(&probe, &CCallProbe::Record, probe.MakeArgument())));
  ASSERT_TRUE(probe.ran.Wait());
  // The call is freed on the worker's time too, so StartAsyncCall's return tells nothing of it and
  // it needs a wait of its own.
  ASSERT_TRUE(probe.freed.Wait());
  EXPECT_THAT(probe.threads, ElementsAre(Ne(GetCurrentThreadId())));
}

TEST(LibThread, ACallThatThrowsEndsItsThreadNormally) {
  CCallProbe probe;
  ASSERT_TRUE(tdwutil::StartAsyncCall(tdwutil::MakeAsyncMemFun(&probe, &CCallProbe::Throw, probe.MakeArgument())));
  ASSERT_TRUE(probe.freed.Wait());
  // The process goes on, and the next worker too.
  ASSERT_TRUE(tdwutil::StartAsyncCall(tdwutil::MakeAsyncMemFun(&probe, &CCallProbe::Record, probe.MakeArgument())));
  EXPECT_TRUE(probe.ran.Wait());
}

TEST(LibThread, AWorkerKeepsItsModuleLoadedUntilItEnds) {
  PutFile(L"AsyncWorker.dll", GetFile(BuildPath(L"tests/asynchttp/AsyncWorker.dll")));
  const HMODULE module = LoadLibraryW(L"AsyncWorker.dll");
  ASSERT_TRUE(module);
  const auto start = FindExport<bool(HANDLE, HANDLE, HANDLE*)>(module, "StartWaitingCall");
  ASSERT_TRUE(start);

  const CHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const CHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  CHandle worker;
  ASSERT_TRUE(start(started.Get(), release.Get(), worker.Put()));
  ASSERT_EQ(WaitForSingleObject(started.Get(), 120'000), WAIT_OBJECT_0);
  // This gives up the test's own reference while the call still waits for release, so whatever
  // keeps the module loaded now belongs to the worker.
  FreeLibrary(module);
  EXPECT_TRUE(GetModuleHandleW(L"AsyncWorker.dll"));

  SetEvent(release.Get());
  ASSERT_EQ(WaitForSingleObject(worker.Get(), 120'000), WAIT_OBJECT_0);
  // GetModuleHandleW adds no reference, so asking does not itself keep the module loaded.
  EXPECT_FALSE(GetModuleHandleW(L"AsyncWorker.dll"));
}

}  // namespace
