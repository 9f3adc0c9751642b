#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tdwutil {

// One value of any copyable type. A copy of a CAny copies the value.
class CAny {
 public:
  class placeholder {
   public:
    virtual ~placeholder() = default;
    virtual const std::type_info& type() const noexcept = 0;
    virtual std::unique_ptr<placeholder> clone() const = 0;
  };

  template <typename T>
  class holder final : public placeholder {
   public:
    explicit holder(const T& value) : held(value) {}
    explicit holder(T&& value) : held(std::move(value)) {}
    const std::type_info& type() const noexcept override { return typeid(T); }
    std::unique_ptr<placeholder> clone() const override { return std::make_unique<holder>(held); }

    T held;
  };

  CAny() noexcept = default;
  // A value given as a temporary is moved in, so a large one (a chunk of a body) is not copied.
  template <typename T, typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, CAny>>>
  CAny(T&& value) : m_content(std::make_unique<holder<std::decay_t<T>>>(std::forward<T>(value))) {}
  CAny(const CAny& other) : m_content(other.m_content ? other.m_content->clone() : nullptr) {}
  CAny(CAny&& other) noexcept = default;
  ~CAny() = default;

  // The old value is destroyed only once the new one is in place.
  CAny& operator=(CAny other) noexcept {
    std::swap(m_content, other.m_content);
    return *this;
  }

  bool empty() const noexcept { return !m_content; }
  // An empty CAny holds void.
  const std::type_info& type() const noexcept { return m_content ? m_content->type() : typeid(void); }

 private:
  template <typename T>
  friend T* any_cast(CAny* operand);

  std::unique_ptr<placeholder> m_content;
};

class bad_any_cast : public std::bad_cast {
 public:
  const char* what() const noexcept override { return "bad_any_cast: failed conversion using tdwutil::any_cast"; }
};

// The held value, which stays the CAny's, when its type is exactly T. Throws bad_any_cast otherwise,
// and for a null or empty operand.
template <typename T>
T* any_cast(CAny* operand) {
  if (!operand || operand->type() != typeid(T)) throw bad_any_cast();
  return &static_cast<CAny::holder<T>*>(operand->m_content.get())->held;
}

template <typename T>
const T* any_cast(const CAny* operand) {
  return any_cast<T>(const_cast<CAny*>(operand));
}

// The argument of a deferred call that takes one.
template <typename T>
struct tuple1 {
  T first;
};

}  // namespace tdwutil
