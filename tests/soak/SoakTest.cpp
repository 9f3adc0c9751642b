#include <windows.h>

#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "biz/IDriverManager.h"
#include "biz/Warranty.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/HeapChecks.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/SimulatedMachine.h"
#include "tests/support/TestServer.h"

namespace {

// scripts/soak asks for the full run; the everyday run takes a few rounds of each.
int Rounds(int quick, int full) { return GetEnvironmentVariableW(L"SURVEYOR_SOAK", nullptr, 0) ? full : quick; }

// Wine answers 0 for the count of handles and for private bytes. Where it does, the tests count them
// themselves: every handle value that names an open handle, and every committed page of the process's own.
DWORD HandleCount() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count) return count;
  constexpr uintptr_t kHighestProbed = 0x40000;
  for (uintptr_t value = 4; value < kHighestProbed; value += 4) {
    DWORD flags = 0;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): handle values are probed by number.
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

double PrivateMiB() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  size_t bytes = counters.PrivateUsage;
  if (!bytes) {
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<const char*>(nullptr); VirtualQuery(at, &region, sizeof region);
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
      if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    }
  }
  return static_cast<double>(bytes) / (1 << 20);
}

std::unique_ptr<CSimulatedMachine> Laptop(HMODULE module) {
  auto machine = CSimulatedMachine::FromFile(SourcePath(L"tests/machines/laptop.json"));
  machine->Attach(module);
  return machine;
}

std::atomic<int> g_responses;

void Discard(CResponse* response) {
  ++g_responses;
  delete response;
}

// The answer is the caller's only when no callback had it.
void Send(IPlugin* plugin, const wchar_t* command) {
  delete plugin->HandleAppRequest(MakeRequest(command).release(), nullptr, 0);
}

// What the DLL and Windows keep for the life of the process is there after the first rounds; after them, a report
// takes nothing that it does not give back.
TEST(Soak, ReportsOverAndOverKeepHandlesAndMemoryFlat) {
  const CLoadedPlugin plugin;
  const auto machine = Laptop(plugin.Module());
  const int rounds = Rounds(60, 1000);
  constexpr int kWarmUp = 20;

  DWORD handles = 0;
  double memory = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round == kWarmUp) std::tie(handles, memory) = std::tuple(HandleCount(), PrivateMiB());
    g_responses = 0;
    plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo").release(), Discard, 0);
    ASSERT_EQ(g_responses, 9) << "round " << round;
  }
  const double growth = PrivateMiB() - memory;
  std::printf("%d reports: handles %lu -> %lu, private bytes %.2f -> %.2f MiB\n", rounds, handles, HandleCount(),
              memory, memory + growth);
  EXPECT_EQ(HandleCount(), handles);
  // A report frees thousands of blocks, and a checking heap keeps the last of them from being used again.
  if (HeapKeepsFreedBlocks()) GTEST_SKIP() << "The heap keeps freed blocks, so private bytes are no measure of a leak";
  // Less than a kilobyte per report, which leaves room for the heap's own bookkeeping.
  EXPECT_LT(growth, (rounds - kWarmUp) / 1024.0);
}

// The lowest TLS index that nobody holds: it climbs when a module keeps one for good.
DWORD FirstFreeTlsIndex() {
  const DWORD index = TlsAlloc();
  TlsFree(index);
  return index;
}

// A host that has attached its services asks the warranty dates once.
void AskWarranty(HMODULE module) {
  // A server of its own for each call. One that lived on would keep every request it recorded, and each
  // thread of its pool would take a handle the first time it served.
  CTestServer server;
  server.Answer("/warranty", {.body = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20"}]})"});
  CFakeHostServices host;
  host.apis["Warranty"] = {WideToUtf8(server.Url("/warranty")), TApiInfo::kPost};
  const auto attach = FindExport<decltype(AttachHostServices)>(module, "AttachHostServices");
  IDriverManager* const manager = attach(&host);
  ASSERT_NE(manager, nullptr);
  TWarrantyInfo warranty;
  ASSERT_TRUE(manager->SyncWarranty("secret-host-token", &warranty));
  attach(nullptr);
}

// Each load starts the DLL's state afresh and each unload must give it all back, on a host thread that
// lives on: the plug-in's and the web-service client's, which a host reaches once it attaches its
// services. What Windows' own DLLs keep once they are loaded is there after the first rounds.
TEST(Soak, LoadsAndUnloadsGiveBackWhatEachLoadTook) {
  constexpr const wchar_t* kCommands[] = {L"Get-Capability", L"Get-HardwareInfo", L"Get-MemoryInfo",
                                          L"Get-RealTimeState", L"get-OptimizeCandidates"};
  const CStringW path = InstallPlugin();
  const int rounds = Rounds(20, 200);
  constexpr int kWarmUp = 5;

  DWORD handles = 0, tlsIndex = 0;
  double memory = 0;
  THeapUse heap;
  for (int round = 0; round < rounds; ++round) {
    if (round == kWarmUp) {
      std::tie(handles, tlsIndex, memory, heap) =
          std::tuple(HandleCount(), FirstFreeTlsIndex(), PrivateMiB(), HeapUseOfNew());
    }
    CLoadedPlugin plugin(path);
    {
      const auto machine = Laptop(plugin.Module());
      Send(plugin.Get(), kCommands[round % std::size(kCommands)]);
      ASSERT_NO_FATAL_FAILURE(AskWarranty(plugin.Module())) << "round " << round;
    }
    plugin.Free();
    ASSERT_EQ(GetModuleHandleW(path), nullptr) << "round " << round;
  }
  const double growth = PrivateMiB() - memory;
  const THeapUse heapNow = HeapUseOfNew();
  std::printf(
      "%d loads: handles %lu -> %lu, first free TLS index %lu -> %lu, private bytes %.2f -> %.2f MiB, "
      "blocks in use %zu -> %zu (%zu -> %zu bytes)\n",
      rounds, handles, HandleCount(), tlsIndex, FirstFreeTlsIndex(), memory, memory + growth, heap.blocks,
      heapNow.blocks, heap.bytes, heapNow.bytes);
  EXPECT_EQ(HandleCount(), handles);
  EXPECT_EQ(FirstFreeTlsIndex(), tlsIndex);
  // The C++ runtime's reserve for exceptions alone is some 18 KB a load. A third of that per load still
  // stays above one step of the heap's growth over the few loads of the everyday run.
  EXPECT_LT(growth, (rounds - kWarmUp) * 6 / 1024.0);
  // An object that a load keeps, however small, stays a block. A load and unload with no request at all
  // leaves three small ones under Wine; a service manager that outlived its DLL would add two more.
  ASSERT_GT(heap.blocks, 0U) << "No heap holds what new gives";
  if (HeapKeepsFreedBlocks()) GTEST_SKIP() << "The heap keeps freed blocks, so blocks in use are no measure of a leak";
  const auto blocksLeft = static_cast<long>(heapNow.blocks) - static_cast<long>(heap.blocks);
  EXPECT_LT(blocksLeft, (rounds - kWarmUp) * 4L);
}

struct TWork {
  IPlugin* plugin;
  IDriverManager* manager;
  int rounds;
  std::atomic<int> accepted = 0, turnedAway = 0, warranties = 0;
};

DWORD WINAPI MixRequestsAndServiceCalls(void* argument) {
  auto& work = *static_cast<TWork*>(argument);
  for (int round = 0; round < work.rounds; ++round) {
    if (round % 2) {
      TWarrantyInfo warranty;
      if (work.manager->SyncWarranty("secret-host-token", &warranty)) ++work.warranties;
      continue;
    }
    // An accepted request is deleted before the call returns; one turned away is still the caller's.
    const CTestEvent deleted;
    auto request = MakeRequest(round % 4 ? L"Get-RealTimeState" : L"Get-HardwareInfo", 0, &deleted);
    // With a callback, what the call answers has gone to the callback already.
    static_cast<void>(work.plugin->HandleAppRequest(request.get(), Discard, 0));
    if (deleted.IsSet()) {
      static_cast<void>(request.release());
      ++work.accepted;
    } else {
      ++work.turnedAway;
    }
  }
  return 0;
}

// Requests from several threads meet the one that runs and are turned away; service calls go on beside
// them. Every thread must come to its end.
TEST(Soak, EightThreadsMixingRequestsAndServiceCallsAllFinish) {
  CTestServer server;
  server.Answer("/warranty", {.body = R"({"err_code":0,"data":[{"ProductDate":"2019-05-20"}]})"});
  const CLoadedPlugin plugin;
  const auto machine = Laptop(plugin.Module());
  CFakeHostServices host;
  host.apis["Warranty"] = {WideToUtf8(server.Url("/warranty")), TApiInfo::kPost};
  IDriverManager* const manager =
      FindExport<decltype(AttachHostServices)>(plugin.Module(), "AttachHostServices")(&host);
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->Init(), nullptr);

  TWork work{plugin.Get(), manager, Rounds(6, 60)};

  std::vector<CHandle> threads;
  std::vector<HANDLE> waited;
  for (int index = 0; index < 8; ++index) {
    threads.emplace_back(CreateThread(nullptr, 0, MixRequestsAndServiceCalls, &work, 0, nullptr));
    ASSERT_TRUE(threads.back());
    waited.push_back(threads.back().Get());
  }
  if (WaitForMultipleObjects(8, waited.data(), TRUE, 200'000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "The threads are stuck";
    TerminateProcess(GetCurrentProcess(), 3);  // Nothing else can end them.
  }
  std::printf("8 threads: %d requests accepted, %d turned away, %d warranties\n", work.accepted.load(),
              work.turnedAway.load(), work.warranties.load());
  EXPECT_GT(work.accepted, 0);
  EXPECT_EQ(work.warranties, 8 * (work.rounds / 2));
  FindExport<decltype(AttachHostServices)>(plugin.Module(), "AttachHostServices")(nullptr);
}

}  // namespace
