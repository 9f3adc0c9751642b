#include <windows.h>

#include <psapi.h>

#include <atomic>
#include <thread>

#include <gmock/gmock.h>

#include "Common/suite/HostServices.h"
#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/HeapChecks.h"
#include "tests/support/LogReader.h"
#include "tests/support/RawServer.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestServer.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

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

TEST(HttpRequests, TellsTheHostOfEachSendAndLogsWhyARequestWentUnanswered) {
  CTestServer server;
  server.Answer("/page", {.body = "hello"});
  CFakeHostServices host;
  g_pHostServices = &host;
  // No host at all is no connection; a refused one fails its send on both roads.
  const CStringW refused = RefusedUrl();
  std::string answer;
  EXPECT_TRUE(HttpGet(answer, server.Url("/page")));
  EXPECT_FALSE(HttpGet(answer, server.Url("/missing")));
  EXPECT_FALSE(HttpGet(answer, L"http:///nohost"));
  EXPECT_FALSE(HttpGet(answer, refused));
  g_pHostServices = nullptr;

  EXPECT_THAT(host.Events(), ElementsAre(L"HttpRequestComplete 1", L"HttpRequestComplete 0", L"HttpRequestComplete 0",
                                         L"HttpRequestComplete 0"));
  const auto log = ReadLog();
  EXPECT_THAT(log, Contains("[ERR] http request failled，address:http:///nohost,code：400 error:-4"));
  EXPECT_THAT(log, Contains("[ERR] http request failled，address:" + WideToUtf8(refused) +
                            ",code：400 error:" + std::to_string(ERROR_INTERNET_CANNOT_CONNECT)));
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
  PutFile(L"held.txt", "in use");
  {
    const CFileHandle held(CreateFileW(L"held.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(HttpPostFile({}, answer, server.Url("/upload"), L"held.txt"));
  }
  EXPECT_THAT(server.Requests(), IsEmpty());

  PutFile(L"logs.zip", std::string("PK\0\x01", 4));
  ASSERT_TRUE(HttpPostFile({{L"id", L"7"}}, answer, server.Url("/upload"), GetExeFolder() + L"logs.zip"));
  const TRecordedRequest sent = server.Requests().at(0);
  EXPECT_THAT(sent.body, HasSubstr("name=\"id\"\r\n\r\n7\r\n"));
  EXPECT_THAT(sent.body, HasSubstr("name=\"file\";filename=\"logs.zip\"\r\nContent-Type: text/plain\r\n\r\n" +
                                   std::string("PK\0\x01", 4) + "\r\n"));
}

// The most memory that the process has committed at any time so far.
SIZE_T PeakCommit() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakPagefileUsage;
}

TEST(HttpRequests, DownloadsInPiecesWithProgressAndWithoutGrowingInMemory) {
  constexpr uint64_t kSize = 32 << 20;
  CTestServer server;
  server.Answer("/small", {.generatedLength = 1 << 20});
  server.Answer("/big", {.generatedLength = kSize});
  // The first exchange sets up WinInet and the server's threads.
  ASSERT_TRUE(HttpDownloadFile(false, server.Url("/small"), L"down\\small.bin", nullptr));

  const SIZE_T before = PeakCommit();
  std::vector<std::pair<int64_t, int64_t>> progress;
  progress.reserve(kSize / 4096);
  ASSERT_TRUE(HttpDownloadFile(false, server.Url("/big"), L"down\\big.bin",
                               [&](int64_t done, int64_t total) { progress.emplace_back(done, total); }));
  const SIZE_T growth = PeakCommit() - before;

  EXPECT_EQ(server.Requests().at(1).Header("Range"), "bytes=0-");
  EXPECT_TRUE(GetFile(L"down\\big.bin") == GeneratedBytes(0, kSize));
  ASSERT_GT(progress.size(), 1u);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
  EXPECT_EQ(progress.back().second, static_cast<int64_t>(kSize));
  EXPECT_LT(progress.back().first, static_cast<int64_t>(kSize));  // The final piece is not reported.

  // Each piece that the server sends and the client writes is a block freed at once, which a checking
  // heap keeps.
  if (HeapKeepsFreedBlocks()) {
    GTEST_SKIP() << "The heap keeps freed blocks, so the peak of committed memory (" << (growth >> 20)
                 << " MiB more) is no measure of what the download holds";
  }
  EXPECT_LT(growth, kSize / 8);
}

TEST(HttpRequests, ResumesAfterThePartialFileOrStartsAfresh) {
  constexpr uint64_t kSize = 1 << 20;
  constexpr uint64_t kHeld = 1000;
  const std::string range =
      "bytes " + std::to_string(kHeld) + "-" + std::to_string(kSize - 1) + "/" + std::to_string(kSize);
  CTestServer server;
  server.Answer("/ranged", {.status = 206,
                            .headers = {{"Content-Range", range}},
                            .generatedLength = kSize - kHeld,
                            .generatedOffset = kHeld});
  // A server that ignores the range sends the whole file, which must not land after the partial one.
  server.Answer("/whole", {.generatedLength = kSize});

  for (const char* path : {"/ranged", "/whole"}) {
    PutFile(L"part.bin", GeneratedBytes(0, kHeld));
    std::vector<int64_t> totals;
    const auto progress = [&](int64_t, int64_t total) { totals.push_back(total); };
    EXPECT_TRUE(HttpDownloadFile(true, server.Url(path), L"part.bin", progress)) << path;
    EXPECT_TRUE(GetFile(L"part.bin") == GeneratedBytes(0, kSize)) << path;
    EXPECT_THAT(totals, testing::AllOf(testing::Not(IsEmpty()), testing::Each(static_cast<int64_t>(kSize)))) << path;
  }
  for (const TRecordedRequest& request : server.Requests()) EXPECT_EQ(request.Header("Range"), "bytes=1000-");
}

TEST(HttpRequests, KeepsThePartialFileOfAFailedResumeAndNoFileOfAFailedDownload) {
  CTestServer server;
  server.Answer("/elsewhere",
                {.status = 206, .headers = {{"Content-Range", "bytes 0-2999/3000"}}, .generatedLength = 3000});
  server.Answer("/missing", {.status = 404, .body = "gone"});
  for (const char* path : {"/elsewhere", "/missing"}) {
    PutFile(L"part.bin", "older");
    EXPECT_FALSE(HttpDownloadFile(true, server.Url(path), L"part.bin", nullptr)) << path;
    EXPECT_EQ(GetFile(L"part.bin"), "older") << path;
  }
  EXPECT_FALSE(HttpDownloadFile(false, server.Url("/missing"), L"fresh.bin", nullptr));
  EXPECT_FALSE(Exists(L"fresh.bin"));
}

TEST(HttpRequests, LeavesAFileThatItCannotOpenAsItWas) {
  CTestServer server;
  server.Answer("/file", {.body = "new"});
  PutFile(L"held.bin", "someone else's");
  {
    const CFileHandle held(CreateFileW(L"held.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(HttpDownloadFile(false, server.Url("/file"), L"held.bin", nullptr));
  }
  EXPECT_THAT(server.Requests(), IsEmpty());
  EXPECT_THAT(ReadLog(), ElementsAre(testing::StartsWith("[ERR] 文件创建失败:held.bin result:-2147024864 error:32")));
  EXPECT_EQ(GetFile(L"held.bin"), "someone else's");
}

TEST(HttpRequests, AnswersACleanFalseToABrokenServer) {
  const std::vector<TRawAnswer> answers = {
      {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort", .end = ERawEnd::kClose},
      {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort", .end = ERawEnd::kReset},
      {.bytes = "", .end = ERawEnd::kClose},
      {.bytes = "", .end = ERawEnd::kReset, .beforeRequest = true},
      {.bytes = "\x01\x02\x03\xff\xfe", .end = ERawEnd::kClose},
  };
  for (size_t i = 0; i < answers.size(); ++i) {
    CRawServer server({answers[i]});
    std::string answer;
    EXPECT_FALSE(HttpGet(answer, server.Url("/"))) << i;
    EXPECT_FALSE(HttpDownloadFile(false, server.Url("/"), L"broken.bin", nullptr)) << i;
    EXPECT_FALSE(Exists(L"broken.bin")) << i;
  }
  // Nothing listens, or the answers redirect for ever.
  CTestServer looping;
  looping.On("/loop", [&](const TRecordedRequest&) {
    return TTestAnswer{.status = 302, .headers = {{"Location", WideToUtf8(looping.Url("/loop"))}}};
  });
  for (const CStringW& url : {RefusedUrl(), looping.Url("/loop")}) {
    std::string answer;
    EXPECT_FALSE(HttpGet(answer, url)) << WideToUtf8(url);
  }

  // Nothing, or garbage, where the status line belongs is no answer, never an HTTP error.
  const auto log = ReadLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.starts_with("[ERR] http request failled，"); }),
            2 * answers.size() + 2);
  EXPECT_THAT(log, Not(Contains(HasSubstr("http request failed，"))));
}

TEST(HttpRequests, StopsWhenCancelledFromAnotherThread) {
  // A whole answer, held back until the cancel is done, which the request must not take. Wine's WinInet,
  // unlike Windows', lets a read that is under way wait for its bytes, however its handle is closed.
  CRawServer server({{.bytes = kOk, .heldUntilEndStalls = true}});
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(server.Url("/slow"), tdwutil::kHttpGet);
  std::atomic<bool> sent = true;
  std::thread sender([&] { sent = request->Send(); });
  ASSERT_TRUE(server.RequestArrived().Wait());
  EXPECT_TRUE(request->Cancel());
  server.EndStalls();
  sender.join();
  EXPECT_FALSE(sent);
  EXPECT_TRUE(request->Cancel());
}

}  // namespace
