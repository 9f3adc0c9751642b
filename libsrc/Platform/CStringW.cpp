/*
 * Keeps a text in one heap block, a header followed by the characters, which copies share through
 * a reference count. Methods that write characters in place first call GetBuffer, which moves this
 * string to a block of its own if the old one is shared or too small, and then ReleaseBuffer if
 * the length may have changed. Trimming and formatting build another string and swap it in. An
 * empty string may have no block, so m_text is tested before the header is read.
 */
#include "Platform/CStringW.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <new>
#include <stdexcept>

#include "Platform/ScopeExit.h"

struct CStringW::THeader {
  std::atomic<int> references;
  int length;
  int capacity;  // Without the terminator.
};

namespace {

// Keeps the size of a block, and the sum of two lengths, within an int.
constexpr int kMaxLength = INT_MAX / 4;

int ToPosition(size_t found) { return found == std::wstring_view::npos ? -1 : static_cast<int>(found); }

}  // namespace

CStringW::CStringW(const wchar_t* text) { *this += text; }

CStringW::CStringW(const wchar_t* text, int length) {
  if (text && length > 0) Append({text, static_cast<size_t>(length)});
}

CStringW::CStringW(std::wstring_view text) { Append(text); }

CStringW::CStringW(const CStringW& other) noexcept : m_text(other.m_text) {
  if (m_text) ++Header().references;
}

CStringW::~CStringW() {
  // The decrement and the test use one atomic result, so of two threads that drop their copies at
  // once just one frees the block.
  if (m_text && --Header().references == 0) std::free(&Header());
}

CStringW::THeader& CStringW::Header() const noexcept { return reinterpret_cast<THeader*>(m_text)[-1]; }

int CStringW::GetLength() const noexcept { return m_text ? Header().length : 0; }

wchar_t CStringW::GetAt(int index) const {
  if (index < 0 || index > GetLength()) throw std::out_of_range("CStringW::GetAt");
  return GetString()[index];
}

CStringW CStringW::Mid(int first, int count) const {
  // The start is clipped first, so that the room left for the count is never negative: on "abcde",
  // Mid(3, 10) is clipped to 3 and 2 and gives "de".
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return count == GetLength() ? *this : CStringW(GetString() + first, count);
}

CStringW CStringW::Right(int count) const { return Mid(GetLength() - std::clamp(count, 0, GetLength())); }

int CStringW::Find(const wchar_t* text, int start) const noexcept {
  return text && start >= 0 ? ToPosition(View().find(text, start)) : -1;
}

int CStringW::Find(wchar_t character, int start) const noexcept {
  return start >= 0 ? ToPosition(View().find(character, start)) : -1;
}

int CStringW::FindOneOf(const wchar_t* characters) const noexcept {
  return ToPosition(View().find_first_of(characters));
}

int CStringW::ReverseFind(wchar_t character) const noexcept { return ToPosition(View().rfind(character)); }

int CStringW::CompareNoCase(const wchar_t* other) const noexcept { return _wcsicmp(GetString(), other ? other : L""); }

CStringW& CStringW::Append(std::wstring_view text) {
  if (text.empty()) return *this;
  if (text.size() > kMaxLength) throw std::length_error("CStringW is too long");

  const int oldLength = GetLength();
  const int newLength = oldLength + static_cast<int>(text.size());
  // The text may lie in our own block, which must then outlive the copying.
  const CStringW keepAlive = m_text && newLength > Header().capacity ? *this : CStringW();
  // When "abc" with capacity 3 is appended to itself, GetBuffer moves to a new block of 6 while
  // the argument still points into the old one. Within the capacity, the copy lands behind the old
  // text and overwrites none of it.
  std::ranges::copy(text, GetBuffer(newLength) + oldLength);
  ReleaseBuffer(newLength);
  return *this;
}

CStringW& CStringW::MakeUpper() {
  // GetBuffer comes first, or the copies that share the block would change too. The length stays
  // the same, so no ReleaseBuffer is needed.
  if (!IsEmpty()) _wcsupr(GetBuffer(0));
  return *this;
}

CStringW& CStringW::MakeLower() {
  if (!IsEmpty()) _wcslwr(GetBuffer(0));
  return *this;
}

CStringW& CStringW::TrimLeft() {
  int first = 0;
  while (first < GetLength() && std::iswspace(m_text[first])) ++first;
  return *this = Mid(first);
}

CStringW& CStringW::TrimRight() {
  int length = GetLength();
  while (length > 0 && std::iswspace(m_text[length - 1])) --length;
  return *this = Left(length);
}

CStringW& CStringW::TrimRight(wchar_t character) {
  // For "ab//" and a slash, the last other character is at 1, so Left(2) remains; if there is no
  // other character, -1 + 1 keeps nothing.
  return *this = Left(ToPosition(View().find_last_not_of(character)) + 1);
}

int CStringW::Remove(wchar_t character) {
  // Looked for first, so that a text without the character keeps sharing its block.
  if (Find(character) < 0) return 0;
  const int oldLength = GetLength();
  wchar_t* const text = GetBuffer(0);
  ReleaseBuffer(std::remove(text, text + oldLength, character) - text);
  return oldLength - GetLength();
}

void CStringW::FormatPlain(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // FormatV may throw, and va_end must run then as well.
  const CScopeExit endArgs([&] { va_end(args); });
  FormatV(format, args);
}

// The underscored functions are the C runtime's own. MinGW's swprintf would read "%s" as narrow text.
void CStringW::FormatV(const wchar_t* format, va_list args) {
  va_list measured;
  // Measuring uses up its argument list, so the formatting below needs the other one.
  va_copy(measured, args);
  const int length = _vscwprintf(format, measured);
  va_end(measured);
  if (length < 0) throw std::invalid_argument("CStringW::Format");

  CStringW result;  // Apart from this string, which may be one of the arguments.
  _vsnwprintf(result.GetBuffer(length), length + 1, format, args);
  result.ReleaseBuffer(length);
  *this = std::move(result);
}

wchar_t* CStringW::GetBuffer(int minimumLength) {
  if (m_text && Header().references == 1 && Header().capacity >= minimumLength) return m_text;
  if (minimumLength > kMaxLength) throw std::length_error("CStringW is too long");

  // With 100 characters, a request for 101 makes room for 150, while GetBuffer(0) on a shared
  // string makes room for just 100.
  const int length = GetLength();
  // Growing by half keeps repeated appends linear.
  const int capacity = minimumLength > length ? std::max(minimumLength, length + length / 2) : length;
  void* const block = std::calloc(1, sizeof(THeader) + (capacity + 1) * sizeof(wchar_t));
  if (!block) throw std::bad_alloc();

  CStringW unshared;
  unshared.m_text = reinterpret_cast<wchar_t*>(new (block) THeader{1, length, capacity} + 1);
  std::ranges::copy(View(), unshared.m_text);
  *this = std::move(unshared);
  return m_text;
}

// Call it after GetBuffer and before the string is copied, since it writes to a header that
// sharers would read too. A length beyond the capacity is cut to it.
void CStringW::ReleaseBuffer(int length) {
  if (!m_text) return;
  THeader& header = Header();
  header.length = length < 0 ? static_cast<int>(wcsnlen(m_text, header.capacity)) : std::min(length, header.capacity);
  m_text[header.length] = L'\0';
}
