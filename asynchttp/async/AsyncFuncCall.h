#pragma once

// windows.h renames GetObject to GetObjectW; seen in every file that sees this one, the name stays one.
#include <windows.h>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "asynchttp/async/Any.h"

namespace tdwutil {

// A member-function call packed up to run later, on a worker thread or on the UI thread.
class IAsyncFuncCall {
 public:
  virtual ~IAsyncFuncCall() = default;
  virtual void Invoke() = 0;
  virtual void* GetObject() const noexcept = 0;
  virtual const void* GetMemFn() const noexcept = 0;
  // A tuple1 with a copy of the argument, for a call that takes one; empty for all others.
  virtual CAny GetArgs() const = 0;
};

// Arguments are kept by value and pointers as they are, so what a pointer points to must outlive the
// call. A stored argument converts to the member's parameter type only when the call runs: a wide text
// pointer becomes a CStringW then.
template <typename T, typename MemFn, typename... Stored>
class CAsyncMemFun final : public IAsyncFuncCall {
 public:
  CAsyncMemFun(T* target, MemFn function, Stored... arguments)
      : m_target(target), m_function(function), m_arguments(std::move(arguments)...) {}

  // Without a target there is nothing to call.
  void Invoke() override {
    if (!m_target) return;
    std::apply([this](Stored&... arguments) { std::invoke(m_function, m_target, arguments...); }, m_arguments);
  }
  void* GetObject() const noexcept override { return const_cast<std::remove_cv_t<T>*>(m_target); }
  const void* GetMemFn() const noexcept override { return &m_function; }
  CAny GetArgs() const override {
    if constexpr (sizeof...(Stored) == 1) {
      return tuple1<Stored...>{std::get<0>(m_arguments)};
    } else {
      return {};
    }
  }

 private:
  T* m_target;
  MemFn m_function;
  std::tuple<Stored...> m_arguments;
};

template <typename T, typename MemFn>
using CAsyncMemFun0 = CAsyncMemFun<T, MemFn>;
template <typename T, typename MemFn, typename A1>
using CAsyncMemFun1 = CAsyncMemFun<T, MemFn, A1>;
template <typename T, typename MemFn, typename A1, typename A2>
using CAsyncMemFun2 = CAsyncMemFun<T, MemFn, A1, A2>;
template <typename T, typename MemFn, typename A1, typename A2, typename A3, typename A4, typename A5>
using CAsyncMemFun5 = CAsyncMemFun<T, MemFn, A1, A2, A3, A4, A5>;

// The call of the member with copies of the arguments as they are passed here.
template <typename T, typename MemFn, typename... Arguments>
std::unique_ptr<IAsyncFuncCall> MakeAsyncMemFun(T* target, MemFn function, Arguments&&... arguments) {
  return std::make_unique<CAsyncMemFun<T, MemFn, std::decay_t<Arguments>...>>(target, function,
                                                                              std::forward<Arguments>(arguments)...);
}

}  // namespace tdwutil
