#include <windows.h>

#include <wininet.h>

#include <string>

#include <gmock/gmock.h>

#include "Platform/Handle.h"
#include "asynchttp/http/HttpHeaders.h"
#include "tests/support/TestServer.h"

namespace {

using tdwutil::CHttpResponseHeaders;

using CInternetHandle = CUniqueHandle<TNullHandleTraits<HINTERNET, InternetCloseHandle>>;

struct TCookieCase {
  std::string text;
  bool parses;
  std::vector<CStringW> fields;  // name, value, path, domain, expires, max-age, secure, httponly
};

std::vector<CStringW> Fields(const THttpCookie& cookie) {
  return {cookie.name,    cookie.value,  cookie.path,   cookie.domain,
          cookie.expires, cookie.maxAge, cookie.secure, cookie.httpOnly};
}

std::string Fillers(int count) {
  std::string text;
  for (int filler = 0; filler < count; ++filler) text += "; x" + std::to_string(filler);
  return text;
}

TEST(HttpHeaders, ParsesCookiesAttributeByAttribute) {
  const TCookieCase cases[] = {
      {"sid=abc; Path=/; HttpOnly", true, {L"sid", L"abc", L"/", L"", L"", L"", L"", L""}},
      {"a = b  ; PATH = /p ; Domain=.x.com; Expires=Wed; Max-Age=60; Secure=yes; other=z",
       true,
       {L"a", L"b", L"/p", L".x.com", L"Wed", L"60", L"yes", L""}},
      {R"(id="a b;c\"d" tail; path=/q)", true, {L"id", LR"("a b;c\"d" tail)", L"/q", L"", L"", L"", L"", L""}},
      {"lonely; path=/l", true, {L"", L"lonely", L"/l", L"", L"", L"", L"", L""}},
      {"=v", true, {L"", L"v", L"", L"", L"", L"", L"", L""}},
      {"a=1\r\nSet-Cookie: b=2; path=/cut", true, {L"a", L"1", L"", L"", L"", L"", L"", L""}},
      {"a=1" + Fillers(14) + "; path=/16th", true, {L"a", L"1", L"/16th", L"", L"", L"", L"", L""}},
      {"a=1" + Fillers(15) + "; path=/17th", true, {L"a", L"1", L"", L"", L"", L"", L"", L""}},
      {" \t ", false, {}},
      {"", false, {}},
  };
  for (const TCookieCase& test : cases) {
    THttpCookie cookie;
    cookie.name = L"untouched";
    EXPECT_EQ(CHttpResponseHeaders::ParseCookie(test.text, cookie), test.parses) << test.text;
    const std::vector<CStringW> unchanged{L"untouched", L"", L"", L"", L"", L"", L"", L""};
    EXPECT_EQ(Fields(cookie), test.parses ? test.fields : unchanged) << test.text;
  }
}

class CAnsweredRequest {
 public:
  explicit CAnsweredRequest(const CTestServer& server, const wchar_t* path, bool send = true) {
    m_internet.Reset(InternetOpenW(L"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    m_connection.Reset(InternetConnectW(m_internet.Get(), L"127.0.0.1", static_cast<INTERNET_PORT>(server.Port()),
                                        nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    m_request.Reset(HttpOpenRequestW(m_connection.Get(), L"GET", path, nullptr, nullptr, nullptr,
                                     INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT, 0));
    if (send && !HttpSendRequestW(m_request.Get(), nullptr, 0, nullptr, 0)) throw std::runtime_error("not sent");
  }
  HINTERNET Get() const { return m_request.Get(); }

 private:
  CInternetHandle m_internet;
  CInternetHandle m_connection;
  CInternetHandle m_request;
};

TEST(HttpHeaders, ReadsWhatTheAnswerSaysAndStartsAfreshForEachAnswer) {
  CTestServer server;
  server.Answer("/full", {.status = 206,
                          .body = "0123456789",
                          .headers = {{"Set-Cookie", "first=1; Path=/"},
                                      {"Set-Cookie", "second=\"two\"; HttpOnly"},
                                      {"Content-Range", "bytes 100-199/5000"},
                                      {"Refresh", " 0;target "},
                                      {"Location", "http://127.0.0.1/elsewhere"},
                                      {"Content-Encoding", "x-test"},
                                      {"Content-Disposition", " attachment; filename=a.bin "},
                                      {"Content-Type", " Text/Plain; Charset=UTF-8 "}}});
  server.Answer("/plain", {.status = 404, .body = "", .headers = {{"Refresh", "5"}, {"Content-Range", "777"}}});

  CHttpResponseHeaders headers;
  headers.Parse(CAnsweredRequest(server, L"/full").Get(), L"raw text");
  EXPECT_EQ(headers.status, 206);
  EXPECT_EQ(headers.GetContentLength().length, 10);
  EXPECT_TRUE(headers.GetContentLength().known);
  EXPECT_EQ(headers.contentRangeTotal, 5000);
  ASSERT_EQ(headers.cookies.size(), 2u);
  EXPECT_EQ(headers.cookies[0].name, L"first");
  EXPECT_EQ(headers.cookies[0].path, L"/");
  EXPECT_EQ(headers.cookies[1].value, L"\"two\"");
  EXPECT_EQ(headers.refreshPresent, 1);
  EXPECT_EQ(headers.refreshSeconds, 0);
  EXPECT_EQ(headers.refreshUrl, L"target");
  EXPECT_EQ(headers.GetLocation(), L"http://127.0.0.1/elsewhere");
  EXPECT_EQ(headers.contentEncoding, L"x-test");
  EXPECT_EQ(headers.contentDisposition, L"attachment; filename=a.bin");
  EXPECT_EQ(headers.contentType, L"text/plain; charset=utf-8");
  EXPECT_EQ(headers.rawHeaders, L"raw text");

  headers.Parse(CAnsweredRequest(server, L"/plain").Get(), L"");
  EXPECT_EQ(headers.status, 404);
  EXPECT_EQ(headers.GetContentLength().length, 0);
  EXPECT_EQ(headers.contentRangeTotal, 777);  // Without "/", the number at the start.
  EXPECT_TRUE(headers.cookies.empty());
  EXPECT_EQ(headers.GetLocation(), L"");
  EXPECT_EQ(headers.refreshSeconds, 5);
  EXPECT_EQ(headers.refreshUrl, L"");
  EXPECT_EQ(headers.contentDisposition, L"");
}

TEST(HttpHeaders, ARequestWithoutAnAnswerKeepsTheDefaults) {
  CTestServer server;
  server.Answer("/blank", {.status = 200, .body = "", .headers = {{"Refresh", "  "}}});
  CHttpResponseHeaders headers;
  EXPECT_FALSE(headers.Parse(CAnsweredRequest(server, L"/blank", false).Get(), L""));
  EXPECT_EQ(headers.status, CHttpResponseHeaders::kNoStatus);
  EXPECT_FALSE(headers.GetContentLength().known);

  EXPECT_TRUE(headers.Parse(CAnsweredRequest(server, L"/blank").Get(), L""));
  EXPECT_EQ(headers.refreshPresent, 0);  // Blanks alone.
}

}  // namespace
