#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/Sandbox.h"

// Longer than any operation waits for its answers and pictures.
inline constexpr DWORD kHangMs = 90'000;

// Runs the call on a thread of its own. Each case is named first, so that a crash shows which one it was;
// a call that does not come back ends the process with a failure, since nothing can take the thread back.
inline void RunWatched(const std::string& name, std::function<void()> call) {
  std::fprintf(stderr, "case: %s\n", name.c_str());
  std::fflush(stderr);
  const auto done = std::make_shared<CTestEvent>();
  std::thread worker([call = std::move(call), done] {
    call();
    done->Set();
  });
  if (!done->Wait(kHangMs)) {
    std::fprintf(stderr, "hung: %s\n", name.c_str());
    std::fflush(nullptr);
    ExitProcess(EXIT_FAILURE);
  }
  worker.join();
}
