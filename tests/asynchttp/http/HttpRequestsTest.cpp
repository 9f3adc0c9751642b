#include <windows.h>

#include <atomic>
#include <thread>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "tests/support/LogReader.h"
#include "tests/support/RawServer.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestServer.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

TEST(HttpRequests, GetsAndJudgesTheStatusAndLogsWithoutCredentials) {
  CTestServer server;
  server.Answer("/page", {.body = "hello"});
  server.Answer("/missing", {.status = 404, .body = "not here"});

  std::string answer;
  ASSERT_TRUE(HttpGet(answer, server.Url("/page?access_token=abc&x=1")));
  EXPECT_EQ(answer, "hello");
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.Header("Content-Type"), "application/oct-stream");
  EXPECT_EQ(sent.body, "");

  int32_t status = 0;
  EXPECT_FALSE(HttpGetOrPost(server.Url("/missing"), L"text/plain", &status, "", answer, true));
  EXPECT_EQ(status, 404);
  EXPECT_EQ(answer, "not here");

  const std::string page = WideToUtf8(server.Url("/page?access_token=******&x=1"));
  const std::string missing = WideToUtf8(server.Url("/missing"));
  EXPECT_THAT(ReadLog(), ElementsAre("[INF] start HTTP request:" + page, "[INF] http request successed:" + page,
                                     "[INF] start HTTP request:" + missing,
                                     "[ERR] http request failed，address:" + missing + ",code：404, error:0"));
}

TEST(HttpRequests, PostsFormsInNameOrderAndTextBodiesAsTheyStand) {
  CTestServer server;
  server.Answer("/form", {.body = "taken"});
  std::string answer;
  ASSERT_TRUE(HttpPostForm({{L"b", L"x y"}, {L"a", L"1"}}, answer, server.Url("/form")));
  ASSERT_TRUE(HttpPostForm({}, answer, server.Url("/form")));
  ASSERT_TRUE(HttpGetOrPost(server.Url("/form"), L"application/json", nullptr, "{\"k\":1}", answer, false));
  EXPECT_EQ(answer, "taken");

  const auto requests = server.Requests();
  EXPECT_EQ(requests.at(0).Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests.at(0).body, "a=1&b=x%20y");
  EXPECT_EQ(requests.at(1).Header("Content-Length"), "0");
  EXPECT_EQ(requests.at(2).Header("Content-Type"), "application/json");
  EXPECT_EQ(requests.at(2).body, "{\"k\":1}");
}

TEST(HttpRequests, AddsHeaderLinesOnceEachWithTheirLineEnd) {
  CTestServer server;
  server.Answer("/", {.body = "ok"});
  std::string answer;
  ASSERT_TRUE(HttpRequestWithHeaders(server.Url("/"), L"text/plain", {L"X-One: 1\r\n", L"X-Two: 2", L"X-One: 3"}, "",
                                     answer, true));
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.HeaderCount("X-One"), 1u);
  EXPECT_EQ(sent.Header("X-One"), "1");
  EXPECT_EQ(sent.Header("X-Two"), "2");
}

TEST(HttpRequests, PostsAFileAsAMultipartPartAndNothingWithoutOne) {
  CRawServer server({{.bytes = kOk}});
  std::string answer;
  EXPECT_FALSE(HttpPostFile({}, answer, server.Url("/upload"), L"missing.txt"));
  EXPECT_THAT(server.Requests(), IsEmpty());

  PutFile(L"logs.zip", std::string("PK\0\x01", 4));
  ASSERT_TRUE(HttpPostFile({{L"id", L"7"}}, answer, server.Url("/upload"), GetExeFolder() + L"logs.zip"));
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_THAT(sent.body, HasSubstr("name=\"id\"\r\n\r\n7\r\n"));
  EXPECT_THAT(sent.body, HasSubstr("name=\"file\";filename=\"logs.zip\"\r\nContent-Type: text/plain\r\n\r\n" +
                                   std::string("PK\0\x01", 4) + "\r\n"));
}

TEST(HttpRequests, AnswersACleanFalseToABrokenServer) {
  const std::vector<TRawAnswer> answers = {
      {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort", .end = ERawEnd::kClose},
      {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort", .end = ERawEnd::kReset},
      {.bytes = "", .end = ERawEnd::kClose},
  };
  for (size_t i = 0; i < answers.size(); ++i) {
    CRawServer server({answers[i]});
    std::string answer;
    EXPECT_FALSE(HttpGet(answer, server.Url("/"))) << i;
  }
  const auto log = ReadLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.starts_with("[ERR] http request fail"); }),
            3);
}

TEST(HttpRequests, StopsWhenCancelledFromAnotherThread) {
  CRawServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", .end = ERawEnd::kStall}});
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(server.Url("/slow"), tdwutil::kHttpGet);
  std::atomic<bool> sent = true;
  std::thread sender([&] { sent = request->Send(); });
  ASSERT_TRUE(server.RequestArrived().Wait());
  EXPECT_TRUE(request->Cancel());
  sender.join();
  EXPECT_FALSE(sent);
  EXPECT_TRUE(request->Cancel());
}

}  // namespace
