#pragma once

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "Platform/CStringW.h"
#include "tests/support/Sandbox.h"

// A deferred call's target. Its argument, shared by every copy, sets an event when the last copy goes:
// then the call that stored it has been freed.
struct TFreedSignal {
  explicit TFreedSignal(const CTestEvent* event) : freed(event) {}
  TFreedSignal(const TFreedSignal&) = delete;
  TFreedSignal& operator=(const TFreedSignal&) = delete;
  ~TFreedSignal() { freed->Set(); }

  const CTestEvent* freed;
};
using TProbeArgument = std::shared_ptr<TFreedSignal>;

class CCallProbe {
 public:
  void Record(const TProbeArgument& /*argument*/) {
    threads.push_back(GetCurrentThreadId());
    ran.Set();
  }
  void Throw(const TProbeArgument& /*argument*/) { throw std::runtime_error("from the call"); }

  TProbeArgument MakeArgument() const { return std::make_shared<TFreedSignal>(&freed); }

  std::vector<DWORD> threads;
  CTestEvent ran;
  CTestEvent freed;
};
