#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Copy-on-write strings: one pointer to characters that copies share. A string writes into its
// characters only while nothing else shares them. An empty string holds no characters at all, or a
// reserved block of length 0; both forms behave alike everywhere.
//
// Copies may be made and released on any threads at once; one string object is changed by one thread.

namespace bvrk::basiclibrary {

class LRefCountedBase {
 public:
  LRefCountedBase() = default;
  LRefCountedBase(const LRefCountedBase&) = delete;
  LRefCountedBase& operator=(const LRefCountedBase&) = delete;
  virtual ~LRefCountedBase() = default;

  void AddRef() noexcept { m_references.fetch_add(1); }
  void Release() noexcept {
    if (m_references.fetch_sub(1) == 1) delete this;
  }
  bool IsShared() const noexcept { return m_references.load() > 1; }

 private:
  std::atomic<int32_t> m_references{1};
};

// The capacity for a size hint: half as much again, so that repeated appends rarely reallocate.
// Both throw std::length_error for a size that the arithmetic cannot hold.
int GrowCapacity(int hint);
int CheckedSum(int length, int count);

// The shared characters. There is always room for capacity characters and a terminator after length.
template <typename Char>
class LInnerString final : public LRefCountedBase {
 public:
  explicit LInnerString(int hint) : capacity(GrowCapacity(hint)), buffer(new Char[capacity + 1]()) {}

  const int capacity;
  int length = 0;
  const std::unique_ptr<Char[]> buffer;
};

// What the narrow and the wide string have in common. Self is the string class itself.
template <typename Char, typename Self>
class LBasicString {
 public:
  using Traits = std::char_traits<Char>;
  using Representation = LInnerString<Char>;

  constexpr LBasicString() noexcept = default;
  LBasicString(const Char* text) : LBasicString(text, text ? static_cast<int>(Traits::length(text)) : 0) {}
  // At most count characters, and none after a terminator.
  LBasicString(const Char* text, int count) {
    const int length = BoundedLength(text, count);
    if (length > 0) AllocCopy(text, length, length);
  }
  // The decimal text.
  explicit LBasicString(int value) {
    char digits[20];
    const int length = std::snprintf(digits, sizeof(digits), "%d", value);
    Char text[20];
    std::copy_n(digits, length, text);
    AllocCopy(text, length, length);
  }
  // The static analyzer does not follow the atomic count: it supposes that any release may be the last,
  // though another string still holds a reference, and then calls the next use a use after freeing.
  LBasicString(const LBasicString& other) noexcept : m_rep(other.m_rep) {
    if (m_rep) m_rep->AddRef();  // NOLINT(clang-analyzer-cplusplus.NewDelete): see above.
  }
  LBasicString(LBasicString&& other) noexcept : m_rep(std::exchange(other.m_rep, nullptr)) {}
  ~LBasicString() { Reset(); }

  Self& operator=(const LBasicString& other) noexcept {
    if (this == &other || m_rep == other.m_rep) return AsSelf();
    if (other.m_rep) other.m_rep->AddRef();
    Reset(other.m_rep);
    return AsSelf();
  }
  Self& operator=(LBasicString&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.m_rep, nullptr));
    return AsSelf();
  }
  Self& operator=(const Char* text);

  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete): the count, as at the copy constructor.
  int Length() const noexcept { return m_rep ? m_rep->length : 0; }
  bool IsEmpty() const noexcept { return Length() == 0; }
  // Null for an empty string.
  const Char* Data() const noexcept { return IsEmpty() ? nullptr : m_rep->buffer.get(); }
  std::basic_string_view<Char> View() const noexcept {
    return {m_rep ? m_rep->buffer.get() : nullptr, static_cast<size_t>(Length())};
  }

  Self& operator+=(const LBasicString& other);
  Self& operator+=(const Char* text);
  Self& operator+=(int value) { return *this += Self(value); }
  friend Self operator+(const Self& left, const Self& right) {
    if (right.IsEmpty()) return left;
    Self sum = left;
    return sum += right;
  }

  void AppendChars(const Char* text, int count);
  // Replaces the characters by count characters of the text, in a new block for the size hint.
  void AllocCopy(const Char* text, int hint, int count);

  // From start to the end; empty when start is at or after the end.
  Self Mid(int start) const;
  Self TrimLeft() const;
  Self TrimRight() const;
  Self Trim() const { return TrimLeft().TrimRight(); }

  // Leading white space, an optional "-", decimal digits, then the end or a ".". Anything else gives 0.
  int ToInt() const;

 protected:
  template <typename Unit>
  static int BoundedLength(const Unit* text, int count) noexcept {
    if (!text || count <= 0) return 0;
    const Unit* const end = std::find(text, text + count, Unit());
    return static_cast<int>(end - text);
  }
  static bool IsSpace(Char character) noexcept { return character == ' ' || (character >= 9 && character <= 13); }

  // Takes over one reference.
  explicit LBasicString(Representation* rep) noexcept : m_rep(rep) {}
  void Reset(Representation* rep = nullptr) noexcept {
    if (Representation* const old = std::exchange(m_rep, rep)) old->Release();
  }
  Self& AsSelf() noexcept { return static_cast<Self&>(*this); }
  const Self& AsSelf() const noexcept { return static_cast<const Self&>(*this); }

  Representation* m_rep = nullptr;
};

// 8-bit text in the user's ANSI code page. Where a code page has two-byte characters, searching,
// upper-casing and removing characters never split one.
class LString : public LBasicString<char, LString> {
 public:
  using LInnerRefCountedString = Representation;
  using LBasicString::LBasicString;
  using LBasicString::operator=;

  // The first occurrence; -1 when there is none or either text is empty.
  int Find(const char* text) const;
  LString ToUpper() const;
  // Without \ / : * ? " < > |.
  LString RemoveInvalidFileNameChars() const;
};

class LWString : public LBasicString<wchar_t, LWString> {
 public:
  using InnerRefCountedWideString = Representation;
  using LBasicString::LBasicString;
  using LBasicString::operator=;

  // From 8-bit text in the user's ANSI code page; bytes that do not convert are replaced.
  LWString(const char* text, int count);
  // Empty, but with room for about n characters that an assignment fills in place.
  static LWString WithCapacity(int n);

  LWString& Append(const wchar_t* text) { return *this += text; }

  // The first occurrence at or after start, counted from the string's start; -1 when there is none.
  int Find(int start, const wchar_t* text) const;
  int FindSlash() const;
  int ReverseFindSlash() const;
  // The whole string when it has no slash.
  LWString AfterLastSlash() const;
  // Without the last n characters; empty for an n of 0 or less, as callers expect.
  LWString DropRight(int n) const;
  // The count characters at pos replaced by the text; both are clipped to the string.
  LWString Replace(int pos, int count, const wchar_t* text) const;
  LWString StripServicePack() const;

  // Ordinal, by 16-bit code unit: -1, 0 or 1. Null is the empty text.
  int Compare(const wchar_t* other) const noexcept;
  friend bool operator<(const LWString& left, const LWString& right) noexcept { return left.Compare(right.Data()) < 0; }
};

// Bounded formatting with the C runtime's wide meaning of %s. The buffer is always terminated; the
// answer is the number of characters written, or -1 when the text does not fit or the format is bad.
int FormatWide(wchar_t* buffer, int size, const wchar_t* format, ...);

// ---------------------------------------------------------------------------------------------------------

template <typename Char, typename Self>
Self& LBasicString<Char, Self>::operator=(const Char* text) {
  const int length = text ? static_cast<int>(Traits::length(text)) : 0;
  if (length == 0) {
    Reset();
    return AsSelf();
  }
  if (m_rep && (text == m_rep->buffer.get() || View() == std::basic_string_view<Char>(text, length))) {
    return AsSelf();
  }
  if (!m_rep || m_rep->capacity < length) {
    AllocCopy(text, GrowCapacity(length), length);
  } else if (m_rep->IsShared()) {
    AllocCopy(text, m_rep->capacity, length);
  } else {
    // The text may lie inside these very characters.
    Traits::move(m_rep->buffer.get(), text, length);
    m_rep->buffer[length] = Char();
    m_rep->length = length;
  }
  return AsSelf();
}

template <typename Char, typename Self>
Self& LBasicString<Char, Self>::operator+=(const LBasicString& other) {
  if (IsEmpty()) return *this = other;
  if (!other.IsEmpty()) AppendChars(other.Data(), other.Length());
  return AsSelf();
}

template <typename Char, typename Self>
Self& LBasicString<Char, Self>::operator+=(const Char* text) {
  if (IsEmpty()) return *this = text;
  if (text && *text) AppendChars(text, static_cast<int>(Traits::length(text)));
  return AsSelf();
}

template <typename Char, typename Self>
void LBasicString<Char, Self>::AppendChars(const Char* text, int count) {
  if (!text || count <= 0) return;
  const int length = Length();
  const int total = CheckedSum(length, count);
  if (m_rep && !m_rep->IsShared() && m_rep->capacity >= total) {
    Traits::move(m_rep->buffer.get() + length, text, count);
  } else {
    const int hint = m_rep && m_rep->IsShared() ? std::max(m_rep->capacity, total) : total;
    auto grown = std::make_unique<Representation>(hint);
    if (length > 0) Traits::copy(grown->buffer.get(), m_rep->buffer.get(), length);
    // Copied before the old block goes: the text may be this string's own.
    Traits::copy(grown->buffer.get() + length, text, count);
    Reset(grown.release());
  }
  m_rep->buffer[total] = Char();
  m_rep->length = total;
}

template <typename Char, typename Self>
void LBasicString<Char, Self>::AllocCopy(const Char* text, int hint, int count) {
  auto rep = std::make_unique<Representation>(std::max(hint, count));
  if (count > 0) Traits::copy(rep->buffer.get(), text, count);
  rep->length = std::max(count, 0);
  Reset(rep.release());
}

template <typename Char, typename Self>
Self LBasicString<Char, Self>::Mid(int start) const {
  start = std::max(start, 0);
  if (start >= Length()) return {};
  if (start == 0) return AsSelf();
  return Self(Data() + start);
}

template <typename Char, typename Self>
Self LBasicString<Char, Self>::TrimLeft() const {
  const auto text = View();
  const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
  return Mid(static_cast<int>(first - text.begin()));
}

template <typename Char, typename Self>
Self LBasicString<Char, Self>::TrimRight() const {
  const auto text = View();
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsSpace);
  const int length = static_cast<int>(text.rend() - last);
  if (length == Length()) return AsSelf();
  return Self(Data(), length);
}

template <typename Char, typename Self>
int LBasicString<Char, Self>::ToInt() const {
  const Char* text = Data();
  if (!text) return 0;
  while (IsSpace(*text)) ++text;
  const bool negative = *text == '-';
  if (negative) ++text;
  uint32_t value = 0;  // Wraps, as the 32-bit arithmetic did.
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  if (*text != Char() && *text != '.') return 0;
  return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace bvrk::basiclibrary
