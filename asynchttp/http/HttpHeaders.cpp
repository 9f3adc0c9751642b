#include "asynchttp/http/HttpHeaders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "Common/text/Convert.h"
#include "Common/text/StringUtils.h"

namespace tdwutil {

namespace {

constexpr DWORD kQueryBufferBytes = 0x4000;

// A cookie's pairs past this many are not read.
constexpr int kMaxCookiePairs = 16;

struct TCookieAttribute {
  std::string_view name;
  CStringW THttpCookie::*field;
};

constexpr TCookieAttribute kCookieAttributes[] = {
    {"path", &THttpCookie::path},      {"domain", &THttpCookie::domain}, {"expires", &THttpCookie::expires},
    {"max-age", &THttpCookie::maxAge}, {"secure", &THttpCookie::secure}, {"httponly", &THttpCookie::httpOnly},
};

bool IsBlank(char character) { return character == ' ' || character == '\t'; }
bool IsBlank(wchar_t character) { return character == L' ' || character == L'\t'; }

// One member of a Content-Length list: digits alone, with blanks around them, within 63 bits.
bool ReadLengthMember(std::wstring_view member, int64_t& length) {
  while (!member.empty() && IsBlank(member.front())) member.remove_prefix(1);
  while (!member.empty() && IsBlank(member.back())) member.remove_suffix(1);
  if (member.empty()) return false;
  length = 0;
  for (const wchar_t digit : member) {
    if (digit < L'0' || digit > L'9') return false;
    if (length > (INT64_MAX - (digit - L'0')) / 10) return false;
    length = length * 10 + (digit - L'0');
  }
  return true;
}

// Queries one header into a zeroed buffer, with room left for the terminator. The index, when given,
// is advanced by WinInet. A text with CR or LF in it would carry a line of its own into what is built
// from it, such as the next request of a redirect: it counts as absent.
// For a header asked for by name, the buffer holds the name.
class CHeaderQuery {
 public:
  explicit CHeaderQuery(HINTERNET request) : m_request(request), m_buffer(kQueryBufferBytes / sizeof(wchar_t), L'\0') {}

  bool Text(DWORD query, CStringW& text, DWORD* index = nullptr, const wchar_t* name = nullptr) {
    CStringW value;
    if (!Raw(query, value, index, name) || value.FindOneOf(L"\r\n") >= 0) return false;
    text = value;
    return true;
  }
  // As WinInet answers it, line breaks and all, for a caller that judges every character itself.
  bool Raw(DWORD query, CStringW& text, DWORD* index = nullptr, const wchar_t* name = nullptr) {
    std::fill(m_buffer.begin(), m_buffer.end(), L'\0');
    if (name) std::wcscpy(m_buffer.data(), name);
    DWORD length = kQueryBufferBytes - sizeof(wchar_t);
    if (!HttpQueryInfoW(m_request, query, m_buffer.data(), &length, index)) return false;
    text = CStringW(m_buffer.c_str());
    return true;
  }

 private:
  HINTERNET m_request;
  std::wstring m_buffer;
};

CStringW Trimmed(CStringW text) { return text.Trim(); }

}  // namespace

bool CHttpResponseHeaders::Parse(HINTERNET request, const CStringW& raw) {
  *this = CHttpResponseHeaders();
  rawHeaders = raw;

  DWORD number = 0;
  DWORD numberSize = sizeof(number);
  // A request that was never answered may report the status 0.
  const bool answered =
      HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &number, &numberSize, nullptr) &&
      number != 0;
  if (answered) status = static_cast<int32_t>(number);

  // A length that cannot be read is not known; the session drops such an answer before its body.
  if (THttpContentLength length; QueryContentLength(request, length)) {
    contentLength = length.length;
    contentLengthKnown = length.known;
  }

  CHeaderQuery query(request);
  CStringW text;
  if (query.Text(HTTP_QUERY_CONTENT_RANGE, text)) contentRangeTotal = _wtoi64(text.Mid(text.ReverseFind(L'/') + 1));

  DWORD index = 0;
  while (query.Text(HTTP_QUERY_SET_COOKIE, text, &index)) {
    THttpCookie cookie;
    if (ParseCookie(WideToThreadAnsi(text), cookie)) cookies.push_back(std::move(cookie));
  }

  query.Text(HTTP_QUERY_LOCATION, location);
  query.Text(HTTP_QUERY_CONTENT_ENCODING, contentEncoding);
  // By name: not every WinInet answers HTTP_QUERY_REFRESH, though all know the header.
  if (query.Text(HTTP_QUERY_CUSTOM, text, nullptr, L"Refresh")) {
    std::vector<CStringW> parts;
    SplitString(Trimmed(text), L";", parts);
    if (!parts.empty()) {
      refreshPresent = 1;
      refreshSeconds = _wtoi(Trimmed(parts[0]));
    }
    if (parts.size() >= 2) refreshUrl = parts[1];
  }
  if (query.Text(HTTP_QUERY_CONTENT_TYPE, text)) contentType = Trimmed(text).MakeLower();
  if (query.Text(HTTP_QUERY_CONTENT_DISPOSITION, text)) contentDisposition = Trimmed(text);
  return answered;
}

bool CHttpResponseHeaders::ReadContentLength(const std::vector<CStringW>& values, THttpContentLength& out) {
  THttpContentLength found;
  for (const CStringW& value : values) {
    std::wstring_view rest = value.View();
    for (;;) {
      const size_t comma = std::min(rest.find(L','), rest.size());
      int64_t length = 0;
      if (!ReadLengthMember(rest.substr(0, comma), length)) return false;
      // Several that are all the same are one length (RFC 9110, 8.6).
      if (found.known && length != found.length) return false;
      found = {length, true};
      if (comma == rest.size()) break;
      rest.remove_prefix(comma + 1);
    }
  }
  out = found;
  return true;
}

bool CHttpResponseHeaders::QueryContentLength(HINTERNET request, THttpContentLength& out) {
  // WinInet answers each header on its own, as it came; a value too long for the buffer is no number.
  std::vector<CStringW> values;
  CHeaderQuery query(request);
  DWORD index = 0;
  for (CStringW value; query.Raw(HTTP_QUERY_CONTENT_LENGTH, value, &index);) values.push_back(value);
  if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) return false;
  return ReadContentLength(values, out);
}

bool CHttpResponseHeaders::ParseCookie(const std::string& text, THttpCookie& out) {
  std::string_view rest(text);
  rest = rest.substr(0, rest.find_first_of(std::string_view("\r\n\0", 3)));

  struct TPair {
    std::string name;
    std::string value;
  };
  std::vector<TPair> pairs;
  size_t position = 0;
  const auto skipBlanks = [&rest](size_t at) {
    while (at < rest.size() && IsBlank(rest[at])) ++at;
    return at;
  };

  while (pairs.size() < kMaxCookiePairs) {
    position = skipBlanks(position);
    if (position >= rest.size()) break;

    const size_t nameStart = position;
    const size_t nameStop = std::min(rest.find_first_of(";=", nameStart), rest.size());
    size_t nameEnd = nameStop;
    while (nameEnd > nameStart && IsBlank(rest[nameEnd - 1])) --nameEnd;
    TPair pair{std::string(rest.substr(nameStart, nameEnd - nameStart)), {}};

    size_t valueStart = nameStop + 1;
    if (nameStop >= rest.size() || rest[nameStop] != '=') {
      // An attribute without a value; a first token without "=" is the value of a nameless cookie.
      valueStart = nameStop;
      if (pairs.empty()) {
        pair.name.clear();
        valueStart = nameStart;
      }
    }
    valueStart = skipBlanks(valueStart);

    size_t valueEnd;
    if (valueStart < rest.size() && rest[valueStart] == '"') {
      // Quoted: a backslash makes the next character ordinary. The quotes, and what follows them up to
      // the semicolon, stay in the value.
      size_t at = valueStart + 1;
      while (at < rest.size() && rest[at] != '"') at += rest[at] == '\\' ? 2 : 1;
      valueEnd = std::min(rest.find(';', std::min(at, rest.size())), rest.size());
      pair.value = rest.substr(valueStart, valueEnd - valueStart);
    } else {
      valueEnd = std::min(rest.find(';', std::min(valueStart, rest.size())), rest.size());
      size_t end = valueEnd;
      while (end > valueStart + 1 && IsBlank(rest[end - 1])) --end;
      pair.value = rest.substr(std::min(valueStart, rest.size()), end > valueStart ? end - valueStart : 0);
    }

    if (!pairs.empty()) {
      for (char& character : pair.name) {
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
      }
    }
    pairs.push_back(std::move(pair));
    position = valueEnd + 1;
  }
  if (pairs.empty()) return false;

  THttpCookie cookie;
  cookie.name = ThreadAnsiToWide(pairs[0].name);
  cookie.value = ThreadAnsiToWide(pairs[0].value);
  for (size_t pair = 1; pair < pairs.size(); ++pair) {
    for (const TCookieAttribute& attribute : kCookieAttributes) {
      if (pairs[pair].name == attribute.name) cookie.*attribute.field = ThreadAnsiToWide(pairs[pair].value);
    }
  }
  out = std::move(cookie);
  return true;
}

}  // namespace tdwutil
