#pragma once

#include <cstdint>

#include "asynchttp/async/Any.h"

namespace tdwutil {

// The outcome of an asynchronous operation. The deliverer makes it, the receiver frees it.
class CAsyncResult {
 public:
  static constexpr int32_t kSucceeded = 0;
  static constexpr int32_t kFailed = 1;

  explicit CAsyncResult(int32_t resultCode) : code(resultCode) {}

  CAny value = 0;  // Both hold int 0 until the deliverer says more.
  CAny data = 0;
  int32_t code;
};

}  // namespace tdwutil
