#pragma once

#include <compare>
#include <cstdarg>
#include <string_view>
#include <type_traits>
#include <utility>

// The suite's wide text, with the behaviour of ATL's class of that name: one pointer to a
// reference-counted block that is copied on the first write.
//
// Strings cross module boundaries. The block lives on the C runtime's shared heap and the empty
// string is a null pointer, so a string refers to nothing inside the module that made it.
class CStringW {
 public:
  CStringW() noexcept = default;
  CStringW(const wchar_t* text);  // Null is the empty text.
  CStringW(const wchar_t* text, int length);
  explicit CStringW(std::wstring_view text);
  CStringW(const CStringW& other) noexcept;
  CStringW(CStringW&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
  ~CStringW();

  CStringW& operator=(CStringW other) noexcept {
    std::swap(m_text, other.m_text);
    return *this;
  }

  int GetLength() const noexcept;
  bool IsEmpty() const noexcept { return GetLength() == 0; }
  void Empty() noexcept { *this = CStringW(); }

  const wchar_t* GetString() const noexcept { return m_text ? m_text : L""; }
  operator const wchar_t*() const noexcept { return GetString(); }
  std::wstring_view View() const noexcept { return {GetString(), static_cast<size_t>(GetLength())}; }

  // The terminator may be read; any other index outside the text throws std::out_of_range.
  wchar_t GetAt(int index) const;
  wchar_t operator[](int index) const { return GetAt(index); }

  // Positions and counts are clipped to the text.
  CStringW Mid(int first) const { return Mid(first, GetLength()); }
  CStringW Mid(int first, int count) const;
  CStringW Left(int count) const { return Mid(0, count); }
  CStringW Right(int count) const;

  // The position of the match, or -1. A start outside the text finds nothing.
  int Find(const wchar_t* text, int start = 0) const noexcept;
  int Find(wchar_t character, int start = 0) const noexcept;
  int FindOneOf(const wchar_t* characters) const noexcept;
  int ReverseFind(wchar_t character) const noexcept;
  bool Contains(const wchar_t* text) const noexcept { return Find(text) >= 0; }

  int CompareNoCase(const wchar_t* other) const noexcept;
  bool EqualsNoCase(const wchar_t* other) const noexcept { return CompareNoCase(other) == 0; }

  CStringW& operator+=(const CStringW& text) { return Append(text.View()); }
  CStringW& operator+=(const wchar_t* text) { return Append(text ? text : L""); }
  CStringW& operator+=(wchar_t character) { return Append({&character, 1}); }

  // These change the string itself.
  CStringW& MakeUpper();
  CStringW& MakeLower();
  CStringW& Trim() { return TrimRight().TrimLeft(); }
  CStringW& TrimLeft();
  CStringW& TrimRight();
  CStringW& TrimRight(wchar_t character);
  int Remove(wchar_t character);  // Answers how many were removed.

  // Formats as Windows does: "%s" takes a wide text, "%I64d" and "%lld" a 64-bit number.
  template <typename... Args>
  void Format(const wchar_t* format, const Args&... args);
  void FormatV(const wchar_t* format, va_list args);

  // Lends an unshared buffer of at least that many characters and a terminator, until ReleaseBuffer.
  wchar_t* GetBuffer(int minimumLength);
  void ReleaseBuffer(int length = -1);  // -1: up to the first terminator.

  friend bool operator==(const CStringW& left, const CStringW& right) noexcept { return left.View() == right.View(); }
  friend bool operator==(const CStringW& left, const wchar_t* right) noexcept {
    return left.View() == (right ? right : L"");
  }
  friend std::strong_ordering operator<=>(const CStringW& left, const CStringW& right) noexcept {
    return left.View() <=> right.View();
  }

  friend CStringW operator+(CStringW left, const CStringW& right) { return std::move(left += right); }
  friend CStringW operator+(CStringW left, const wchar_t* right) { return std::move(left += right); }
  friend CStringW operator+(CStringW left, wchar_t right) { return std::move(left += right); }

 private:
  struct THeader;

  THeader& Header() const noexcept;
  CStringW& Append(std::wstring_view text);
  void FormatPlain(const wchar_t* format, ...);

  wchar_t* m_text = nullptr;  // Points just behind the block's header.
};

// What may pass through "...": a CStringW goes as its characters, any other class not at all.
template <typename T>
auto AsFormatArgument(const T& value) noexcept {
  if constexpr (std::is_same_v<T, CStringW>) {
    return value.GetString();
  } else {
    static_assert(std::is_scalar_v<T> || std::is_array_v<T>, "Pass a number, a pointer or a CStringW");
    return value;
  }
}

template <typename... Args>
void CStringW::Format(const wchar_t* format, const Args&... args) {
  FormatPlain(format, AsFormatArgument(args)...);
}

// CStringW::Format as an expression.
template <typename... Args>
CStringW FormatText(const wchar_t* format, const Args&... args) {
  CStringW text;
  text.Format(format, args...);
  return text;
}
