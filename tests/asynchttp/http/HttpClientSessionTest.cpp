/*
 * Sends real requests from CHttpClientSession to local servers and checks both what arrived and
 * what the session reports. CTestServer answers by path, while CRawServer plays out given bytes in
 * order, which allows answers that are cut short or reset. One call to Request may make several
 * passes, for redirects and for failed sends, so many tests count the requests received. The
 * access type for new sessions is the global g_dwDefaultAccessType, which a fallback changes and
 * which the retry tests therefore set themselves.
 */
#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "asynchttp/http/HttpClientSession.h"
#include "tests/support/RawServer.h"
#include "tests/support/TestServer.h"

namespace {

using tdwutil::CHttpClientSession;
using tdwutil::kHttpGet;
using tdwutil::kHttpMultipart;
using tdwutil::kHttpPost;
using testing::ElementsAre;
using testing::Field;

// Gives the raw bytes of a 302 answer. The length is taken from the body, 5 for "moved", so that
// the client can tell where the answer ends.
std::string Redirect(const CStringW& location, const std::string& body = "") {
  return "HTTP/1.1 302 Found\r\nLocation: " + WideToUtf8(location) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(HttpClientSession, SplitsUrls) {
  struct TCase {
    const wchar_t* url;
    const wchar_t* scheme;
    const wchar_t* host;
    int port;
    const wchar_t* path;
  };
  // Without a scheme the result is http and port 80. The scheme keeps its spelling, yet HTTPS
  // still gives 443; ftp gives port 0. The query stays in the path, and a missing path stays
  // empty.
  for (const TCase& expected : {
           TCase{L"https://api.example.com:8443/v1/x?a=1", L"https", L"api.example.com", 8443, L"/v1/x?a=1"},
           TCase{L"example.com/x", L"http", L"example.com", 80, L"/x"},
           TCase{L"HTTPS://example.com", L"HTTPS", L"example.com", 443, L""},
           TCase{L"ftp://example.com/x", L"ftp", L"example.com", 0, L"/x"},
       }) {
    CStringW scheme, host, path;
    // No case expects -1, so a port that SplitUrl left unset would show.
    int port = -1;
    CHttpClientSession::SplitUrl(expected.url, scheme, host, port, path);
    EXPECT_EQ(scheme, expected.scheme) << WideToUtf8(expected.url);
    EXPECT_EQ(host, expected.host) << WideToUtf8(expected.url);
    EXPECT_EQ(port, expected.port) << WideToUtf8(expected.url);
    EXPECT_EQ(path, expected.path) << WideToUtf8(expected.url);
  }
}

TEST(HttpClientSession, SendsAGetFormAsItsEntityOnTheFirstPassOnly) {
  CTestServer final;
  final.Answer("/final", {.body = "done"});
  // The redirect leads to a different server, so each pass is recorded apart from the other.
  CRawServer first({{.bytes = Redirect(final.Url("/final"), "moved")}});

  CHttpClientSession session;
  session.AddParam(L"a", L"x y");
  session.AddHeader(L"  X-Extra: 1  ", tdwutil::kAddHeaderIfNew);
  ASSERT_TRUE(session.Request(first.Url("/start?q=1"), kHttpGet, true));

  const TRecordedRequest sent = first.Requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, "/start?q=1");
  // The parameters of a GET travel in its body, and the query already in the address is left as it
  // was.
  EXPECT_EQ(sent.body, "a=x%20y");
  EXPECT_EQ(sent.Header("User-Agent"), "PC-WIN7");
  EXPECT_EQ(sent.Header("Accept"), "*/*");
  EXPECT_EQ(sent.Header("Content-Type"), "application/oct-stream");
  EXPECT_EQ(sent.Header("X-Extra"), "1");

  // The second pass goes out bare: neither the form nor the added header is repeated.
  const TRecordedRequest followed = final.Requests().at(0);
  EXPECT_EQ(followed.method, "GET");
  EXPECT_EQ(followed.Header("X-Extra"), "");
  EXPECT_EQ(followed.Header("Content-Length"), "");
  // The text "moved" from the redirect must not be left in front of the final body.
  EXPECT_EQ(session.GetResponseBody(), "done");
  EXPECT_EQ(session.GetStatus(), 200);
}

TEST(HttpClientSession, FollowsARedirectWithTheSameMethodAndBodyAndAFreshHeaderRecord) {
  CTestServer server;
  server.Answer("/start", {.status = 302, .body = "moved", .headers = {{"Location", WideToUtf8(server.Url("/end"))}}});
  server.Answer("/end", {.body = "chunked answer", .chunked = true});

  CHttpClientSession session;
  session.AddParam(L"k", L"v");
  ASSERT_TRUE(session.Request(server.Url("/start"), kHttpPost, true));

  // Both passes carry the form. A 302 does not turn the POST into a GET, as it does in many
  // clients.
  EXPECT_THAT(server.Requests(),
              ElementsAre(Field(&TRecordedRequest::body, "k=v"), Field(&TRecordedRequest::body, "k=v")));
  EXPECT_EQ(server.Requests().at(1).method, "POST");
  EXPECT_EQ(session.GetResponseBody(), "chunked answer");
  EXPECT_FALSE(session.GetResponseHeaders()->GetContentLength().known);
  // Only the first answer had a Location, so finding one here would mean that its headers were
  // kept.
  EXPECT_EQ(session.GetResponseHeaders()->GetLocation(), L"");
}

TEST(HttpClientSession, GivesUpAfterFivePassesAndOnARelativeLocation) {
  CTestServer server;
  server.On("/loop", [&](const TRecordedRequest&) {
    return TTestAnswer{.status = 301, .headers = {{"Location", WideToUtf8(server.Url("/loop"))}}};
  });
  server.Answer("/relative", {.status = 303, .headers = {{"Location", "/loop"}}});

  CHttpClientSession looping;
  EXPECT_FALSE(looping.Request(server.Url("/loop"), kHttpGet, true));
  // The first request counts as a pass, so four redirects are followed and the fifth is not.
  EXPECT_EQ(server.Requests().size(), 5u);

  CHttpClientSession relative;
  EXPECT_FALSE(relative.Request(server.Url("/relative"), kHttpGet, true));
  EXPECT_EQ(relative.GetLastError(), tdwutil::kHttpErrorNoConnection);
  // The five from the loop and one for /relative: the relative Location was not resolved and sent
  // to /loop.
  EXPECT_EQ(server.Requests().size(), 6u);
}

TEST(HttpClientSession, LeavesAnErrorStatusToTheCaller) {
  CTestServer server;
  server.Answer("/gone", {.status = 404, .body = "no"});
  server.Answer("/same", {.status = 304});
  // Request returns true for any answer that arrived whole, so callers have to look at the status.
  // 304 lies among the redirect codes but is not followed.
  for (const auto& [path, status] : {std::pair{"/gone", 404}, std::pair{"/same", 304}}) {
    CHttpClientSession session;
    EXPECT_TRUE(session.Request(server.Url(path), kHttpGet, true)) << path;
    EXPECT_EQ(session.GetStatus(), status);
  }
}

TEST(HttpClientSession, RefusesAHeaderLineThatHoldsALineBreak) {
  CHttpClientSession session;
  // A break inside the line is refused, whether CR LF or LF alone; one at the very end is
  // accepted.
  EXPECT_FALSE(session.AddHeader(L"X-A: 1\r\nX-Forged: 2", tdwutil::kAddHeaderIfNew));
  EXPECT_FALSE(session.AddHeader(L"X-A: 1\nX-Forged: 2", tdwutil::kAddHeaderIfNew));
  EXPECT_TRUE(session.AddHeader(L"X-B: 2\r\n", tdwutil::kAddHeaderIfNew));

  CTestServer server;
  server.Answer("/", {.body = "ok"});
  // Sending shows that the refused lines left nothing behind in the session.
  ASSERT_TRUE(session.Request(server.Url("/"), kHttpGet, true));
  EXPECT_EQ(server.Requests().at(0).HeaderCount("X-Forged"), 0u);
  EXPECT_EQ(server.Requests().at(0).Header("X-B"), "2");
}

TEST(HttpClientSession, TakesABodyShorterThanItsLengthForAFailedRead) {
  CRawServer shortBody({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort"}});
  CHttpClientSession session;
  // Only 5 of the promised 1000 bytes come before the connection ends. The status was 200, but the
  // body cannot be relied on, so the request fails.
  EXPECT_FALSE(session.Request(shortBody.Url("/"), kHttpGet, true));
  EXPECT_EQ(session.GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);

  // These have no body by definition, whatever their length says.
  CRawServer noBody({{.bytes = "HTTP/1.1 304 Not Modified\r\nContent-Length: 1000\r\n\r\n"},
                     {.bytes = "HTTP/1.1 204 No Content\r\nContent-Length: 1000\r\n\r\n"}});
  // The order must match the server's answers, which are given out one after another.
  for (const int status : {304, 204}) {
    CHttpClientSession empty;
    EXPECT_TRUE(empty.Request(noBody.Url("/"), kHttpGet, true)) << status;
    EXPECT_EQ(empty.GetStatus(), status);
  }
}

TEST(HttpClientSession, SendsAMultipartBodyWithItsBoundary) {
  CRawServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nstored"}});
  CHttpClientSession session;
  session.AddParam(L"id", 7u);
  session.AddFile(L"file", L"a.txt", "abc", 3, L"text/plain");
  ASSERT_TRUE(session.Request(server.Url("/upload"), kHttpMultipart, true));

  std::string expected;
  // Built from the same session after the send, which works because sending does not use up the
  // parameters and files. The boundary has to be the one that Request puts in its own header.
  session.GetMultipartBody(expected, L"-----xz4BBcV-5C1C9B2B-95AC-4752-AF91-10B280A68D3B---");
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.Header("Content-Type"),
            "multipart/form-data; boundary=-----xz4BBcV-5C1C9B2B-95AC-4752-AF91-10B280A68D3B---");
  EXPECT_EQ(sent.Header("Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(sent.body, expected);
  // Checks the part against fixed text as well, since the comparison above has the session's own
  // builder on both sides.
  EXPECT_THAT(sent.body,
              testing::HasSubstr("name=\"file\";filename=\"a.txt\"\r\nContent-Type: text/plain\r\n\r\nabc\r\n"));
}

TEST(HttpClientSession, AcceptsOnlyACertificateOfTheTrustedAuthorityForItsHost) {
  for (const auto& [certificate, accepted] :
       {std::pair{L"localhost", true}, std::pair{L"wrong-name", false}, std::pair{L"untrusted", false}}) {
    CTestServer server(certificate);
    server.Answer("/", {.body = "secure"});
    CHttpClientSession session;
    EXPECT_EQ(session.Request(server.Url("/"), kHttpGet, true), accepted) << WideToUtf8(certificate);
    // A refused certificate must stop the request before any of it is sent, so the server has to
    // have recorded none.
    EXPECT_EQ(server.Requests().size(), accepted ? 1u : 0u) << WideToUtf8(certificate);
  }
}

TEST(HttpClientSession, SendsOnceMoreOverHttpsBeforeItTriesTheOtherAccessType) {
  // The multipart send, which carries the log upload, starts its request in a call of its own.
  for (const int method : {kHttpGet, kHttpMultipart}) {
    CTestServer server(L"localhost");
    server.Answer("/", {.body = "secure"});
    // The server resets the first handshake only, so one more send over the same access type is
    // enough to succeed.
    server.ResetHandshakes(1);
    // Set for each method because the default is shared by the whole process and a fallback would
    // have changed it.
    g_dwDefaultAccessType = INTERNET_OPEN_TYPE_PRECONFIG;
    CHttpClientSession session;
    if (method == kHttpMultipart) session.AddFile(L"file", L"log.zip", "abc", 3, L"text/plain");
    ASSERT_TRUE(session.Request(server.Url("/"), method, true)) << "method " << method;
    EXPECT_EQ(session.GetStatus(), 200) << "method " << method;
    EXPECT_EQ(session.GetResponseBody(), "secure") << "method " << method;
    // The reset one and the one that carried the request. Wine's WinInet follows a failed handshake at once
    // with one of its own at an older protocol version, which the server refuses, and makes three.
    EXPECT_GE(server.Handshakes(), 2u) << "method " << method;
    EXPECT_EQ(server.Requests().size(), 1u) << "method " << method;
    // A fallback from the configured settings would have left direct here, so an unchanged value
    // shows that the repeat came first.
    EXPECT_EQ(g_dwDefaultAccessType, INTERNET_OPEN_TYPE_PRECONFIG)
        << "method " << method << ": the second send went the same way";
  }
}

TEST(HttpClientSession, RetriesOnceWithTheOtherAccessTypeAndThenKeepsDirectForLaterSessions) {
  // The configured settings send through this proxy, which resets its first connection, carries the
  // second to the host and resets every later one. It resets once it has read the request, while the
  // send waits for the answer, so that the send is what fails. Wine's WinInet reads the configured proxy
  // of this process alone from http_proxy, once.
  const TRawAnswer refused = {.bytes = "", .end = ERawEnd::kReset};
  // The answers are used up in order, one for each time a case below goes through the proxy, so
  // the cases cannot be reordered or added to without changing this list.
  CRawServer proxy(
      {refused, {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied"}, refused});
  ASSERT_TRUE(SetEnvironmentVariableW(L"http_proxy", proxy.Url("")));
  CTestServer server;
  server.Answer("/", {.body = "direct"});
  const struct {
    const char* name;
    int startsWith;
    CStringW url;
    const char* answer;
  } cases[] = {
      {"from the configured settings", INTERNET_OPEN_TYPE_PRECONFIG, server.Url("/"), "direct"},
      // The direct road is closed; the proxy reaches the host.
      {"from direct", INTERNET_OPEN_TYPE_DIRECT, RefusedUrl(), "proxied"},
  };
  // The first case is reset by the proxy and then reaches the server directly. The second fails
  // directly and then gets the proxy's one good answer.
  for (const auto& [name, startsWith, url, answer] : cases) {
    g_dwDefaultAccessType = startsWith;
    CHttpClientSession session;
    ASSERT_TRUE(session.Request(url, kHttpGet, true)) << name << ", error " << session.GetLastError();
    EXPECT_EQ(session.GetResponseBody(), answer) << name;
    // Direct stays the default even after the second case, where the proxy was the road that
    // worked.
    EXPECT_EQ(g_dwDefaultAccessType, INTERNET_OPEN_TYPE_DIRECT) << name;
  }
  // Only the first case's direct pass got here; its pass through the proxy was reset before it
  // could be carried on.
  EXPECT_EQ(server.Requests().size(), 1u);
  ASSERT_EQ(proxy.Requests().size(), 2u);
  // A request sent through a proxy names the full address in its first line, not just the path,
  // which tells the two roads apart.
  EXPECT_EQ(Utf8ToWide(proxy.Requests().at(1).target), RefusedUrl()) << "the second pass went through the proxy";

  // Neither road leads anywhere: one more pass, then the error of its send.
  g_dwDefaultAccessType = INTERNET_OPEN_TYPE_PRECONFIG;
  CHttpClientSession failing;
  EXPECT_FALSE(failing.Request(RefusedUrl(), kHttpGet, true));
  // The proxy resets its third connection and the direct pass is then refused, so the error is
  // that of the last pass, not the reset.
  EXPECT_EQ(failing.GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
}

}  // namespace
