#pragma once

#include <utility>

// Runs a clean-up on every way out of a scope. For the resource that is too rare to deserve an owner.
template <typename Action>
class [[nodiscard]] CScopeExit {
 public:
  explicit CScopeExit(Action action) : m_action(std::move(action)) {}
  CScopeExit(const CScopeExit&) = delete;
  CScopeExit& operator=(const CScopeExit&) = delete;
  ~CScopeExit() { m_action(); }

 private:
  Action m_action;
};
