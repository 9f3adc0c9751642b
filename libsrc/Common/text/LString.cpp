#include "Common/text/LString.h"

#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <stdexcept>

namespace bvrk::basiclibrary {

namespace {

// Keeps a capacity, half as much again, and its terminator within an int.
constexpr int kMaxLength = INT32_MAX / 4;

constexpr wchar_t kServicePack[] = L"Service Pack ";
constexpr int kServicePackLength = std::size(kServicePack) - 1;

constexpr char kInvalidFileNameChars[] = "\\/:*?\"<>|";

// The code page that the C runtime takes for the user's locale, asked of Windows so that the
// process's locale, which other threads read, stays as it is.
UINT UserAnsiCodePage() {
  static const UINT codePage = [] {
    DWORD number = 0;
    const int read = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                                    reinterpret_cast<wchar_t*>(&number), sizeof(number) / sizeof(wchar_t));
    return read && number ? static_cast<UINT>(number) : CP_ACP;
  }();
  return codePage;
}

// 2 for the lead byte of a two-byte character whose second byte is there, else 1.
size_t CharacterSize(std::string_view text, size_t index) {
  const bool lead = IsDBCSLeadByteEx(UserAnsiCodePage(), static_cast<BYTE>(text[index]));
  return lead && index + 1 < text.size() ? 2 : 1;
}

}  // namespace

int GrowCapacity(int hint) {
  if (hint > kMaxLength) throw std::length_error("LString is too long");
  return (std::max(hint, 0) + 2) / 2 * 3;
}

int CheckedSum(int length, int count) {
  if (count > kMaxLength - length) throw std::length_error("LString is too long");
  return length + count;
}

int LString::Find(const char* text) const {
  if (IsEmpty() || !text || !*text) return -1;
  const std::string_view haystack = View();
  const std::string_view needle = text;
  for (size_t i = 0; i + needle.size() <= haystack.size(); i += CharacterSize(haystack, i)) {
    if (haystack.compare(i, needle.size(), needle) == 0) return static_cast<int>(i);
  }
  return -1;
}

LString LString::ToUpper() const {
  std::string text(View());
  for (size_t i = 0; i < text.size(); i += CharacterSize(text, i)) {
    if (CharacterSize(text, i) == 1) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
  return LString(text.data(), static_cast<int>(text.size()));
}

LString LString::RemoveInvalidFileNameChars() const {
  const std::string_view text = View();
  std::string kept;
  for (size_t i = 0; i < text.size();) {
    const size_t size = CharacterSize(text, i);
    if (size == 2 || !std::strchr(kInvalidFileNameChars, text[i])) kept.append(text, i, size);
    i += size;
  }
  return LString(kept.data(), static_cast<int>(kept.size()));
}

LWString::LWString(const char* text, int count) {
  const int bytes = BoundedLength(text, count);
  if (bytes == 0) return;
  // No code page makes more wide characters than bytes, so the block always suffices.
  auto rep = std::make_unique<Representation>(bytes);
  const int converted = MultiByteToWideChar(UserAnsiCodePage(), 0, text, bytes, rep->buffer.get(), rep->capacity);
  if (converted <= 0) return;
  rep->length = converted;
  Reset(rep.release());
}

LWString LWString::WithCapacity(int n) {
  LWString reserved;
  reserved.Reset(new Representation(n));
  return reserved;
}

int LWString::Find(int start, const wchar_t* text) const {
  start = std::max(start, 0);
  if (start >= Length() || !text || !*text) return -1;
  const size_t found = View().find(text, start);
  return found == std::wstring_view::npos ? -1 : static_cast<int>(found);
}

int LWString::FindSlash() const {
  const size_t found = View().find(L'/');
  return found == std::wstring_view::npos ? -1 : static_cast<int>(found);
}

int LWString::ReverseFindSlash() const {
  const size_t found = View().rfind(L'/');
  return found == std::wstring_view::npos ? -1 : static_cast<int>(found);
}

LWString LWString::AfterLastSlash() const {
  const int slash = ReverseFindSlash();
  return slash < 0 ? *this : Mid(slash + 1);
}

LWString LWString::DropRight(int n) const {
  if (IsEmpty() || n <= 0) return {};
  return LWString(Data(), Length() - std::min(n, Length()));
}

LWString LWString::Replace(int pos, int count, const wchar_t* text) const {
  if (IsEmpty()) return {};
  const int length = Length();
  // A range that runs past the end, or starts there, is cut at the end.
  pos = std::clamp(pos, 0, length);
  count = std::clamp(count, 0, length - pos);
  const int inserted = text ? static_cast<int>(std::wcslen(text)) : 0;
  const int total = CheckedSum(length - count, inserted);
  if (total <= 0) return {};

  LWString result;
  result.AllocCopy(Data(), total, pos);
  result.AppendChars(text, inserted);
  result.AppendChars(Data() + pos + count, length - pos - count);
  return result;
}

LWString LWString::StripServicePack() const {
  LWString result = *this;
  for (int found = result.Find(0, kServicePack); found >= 0; found = result.Find(found, kServicePack)) {
    result = result.Replace(found, kServicePackLength, nullptr);
  }
  return result;
}

int LWString::Compare(const wchar_t* other) const noexcept {
  const bool otherEmpty = !other || !*other;
  if (IsEmpty()) return otherEmpty ? 0 : -1;
  if (otherEmpty) return 1;
  const wchar_t* own = Data();
  if (own == other) return 0;
  for (;; ++own, ++other) {
    if (*own != *other) return static_cast<uint16_t>(*own) < static_cast<uint16_t>(*other) ? -1 : 1;
    if (!*own) return 0;
  }
}

// The underscored function is the C runtime's own; it does not terminate a text that fills the buffer.
int FormatWide(wchar_t* buffer, int size, const wchar_t* format, ...) {
  if (!buffer || size <= 0 || !format) return -1;
  va_list args;
  va_start(args, format);
  const int written = _vsnwprintf(buffer, size, format, args);
  va_end(args);
  if (written < 0 || written >= size) {
    buffer[size - 1] = L'\0';
    return -1;
  }
  return written;
}

}  // namespace bvrk::basiclibrary
