#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>

#include "asynchttp/async/AsyncCallback.h"
#include "tests/support/Sandbox.h"

// Keeps what the one result that it expects carries, and tells when it came and on which thread.
template <typename TRecord>
class CResultRecorder : public tdwutil::IAsyncCallback {
 public:
  void OnResult(tdwutil::CAsyncResult* result) override {
    const std::unique_ptr<tdwutil::CAsyncResult> owned(result);
    code = result->code;
    if (result->value.type() == typeid(int)) heldInt = *tdwutil::any_cast<int>(&result->value);
    if (result->value.type() == typeid(TRecord)) record = *tdwutil::any_cast<TRecord>(&result->value);
    thread = GetCurrentThreadId();
    ++calls;
    arrived.Set();
  }
  void Cancel(int) override {}

  CTestEvent arrived;
  std::atomic<int> calls = 0;
  int code = -1;
  std::optional<int> heldInt;
  std::optional<TRecord> record;
  DWORD thread = 0;
};
