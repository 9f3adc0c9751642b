#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "asynchttp/http/HttpRequests.h"
#include "tests/asynchttp/http/CommitWatch.h"
#include "tests/support/HeapChecks.h"
#include "tests/support/LogReader.h"
#include "tests/support/RawServer.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr char kHead[] = "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n";
constexpr char kChunkedHead[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
constexpr char kOpenEndedHead[] = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

ULONGLONG Since(ULONGLONG start) { return GetTickCount64() - start; }

// One exchange, into memory or into a file, with limits of its own.
struct TExchange {
  bool ok = true;
  ULONGLONG elapsedMs = 0;
  EHttpLimit limit = EHttpLimit::kNone;
  std::string body;
  size_t bodyRoom = 0;  // What the response body holds reserved once the exchange has ended.
};

TExchange Exchange(const CStringW& url, bool toFile, const THttpLimits& limits) {
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, tdwutil::kHttpGet);
  request->SetLimits(limits);
  const ULONGLONG start = GetTickCount64();
  const bool ok = toFile ? request->DownloadToFile(L"limited.bin", false) : request->Send();
  const std::string& body = request->GetResponseBody();
  return {ok, Since(start), request->LimitReached(), body, body.capacity()};
}

TEST(HttpLimits, EveryExchangeEndsAtItsDeadlineWhateverTheServerDoes) {
  // Each read waits no longer than its time-out of 30 s, so only the deadline ends these.
  constexpr DWORD kDeadlineMs = 3000;
  const struct {
    const char* name;
    TRawAnswer answer;
  } cases[] = {
      {"a stall before the headers", {.bytes = "", .end = ERawEnd::kStall}},
      {"a stall after the headers", {.bytes = kHead, .end = ERawEnd::kStall}},
      {"a trickle", {.bytes = kHead, .tail = ERawTail::kEndless, .trickleMs = 400}},
      {"a trickle of chunks", {.bytes = kChunkedHead, .tail = ERawTail::kEndlessChunks, .trickleMs = 400}},
  };
  for (const auto& [name, answer] : cases) {
    for (const bool toFile : {false, true}) {
      CRawServer server({answer});
      const TExchange exchange = Exchange(server.Url("/slow"), toFile, {.deadlineMs = kDeadlineMs});
      const std::string what = std::string(name) + (toFile ? ", to a file" : ", into memory");
      EXPECT_FALSE(exchange.ok) << what;
      EXPECT_EQ(exchange.limit, EHttpLimit::kDeadline) << what;
      EXPECT_GE(exchange.elapsedMs, kDeadlineMs - 100) << what;
      EXPECT_LE(exchange.elapsedMs, kDeadlineMs + 1500) << what;
      EXPECT_FALSE(Exists(L"limited.bin")) << what;
    }
  }
  const std::vector<std::string> log = ReadLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.starts_with(
                                "[ERR] http exchange not done within its limit of 3000 ms, "
                                "address:http://127.0.0.1:");
                          }),
            2 * std::size(cases));
  // No answer at all, never an HTTP error.
  EXPECT_THAT(log, Not(Contains(HasSubstr("http request failed，"))));
}

TEST(HttpLimits, AnUploadEarnsTimeForItsSize) {
  // The answer comes 2.5 s after the request, past the deadline of 2 s, which 64 KiB sent move on by 4 s.
  // The log goes up as a file part of a multipart body, which earns its time as a plain body does.
  for (const int method : {tdwutil::kHttpPost, tdwutil::kHttpMultipart}) {
    for (const size_t size : {size_t{0}, size_t{64 * 1024}}) {
      CRawServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", .heldUntilEndStalls = true}});
      const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(server.Url("/upload"), method);
      request->SetLimits({.deadlineMs = 2000});
      const std::string body = std::string(size, 'x') + "end";
      if (method == tdwutil::kHttpMultipart) {
        request->AddFile(L"file", L"log.zip", body.data(), static_cast<int>(body.size()), L"text/plain");
      } else {
        request->SetPostData(body);
      }
      std::thread answer([&] {
        static_cast<void>(server.RequestArrived().Wait());
        Sleep(2500);
        server.EndStalls();
      });
      EXPECT_EQ(request->Send(), size > 0) << "method " << method << ", " << size << " bytes";
      answer.join();
    }
  }
}

TEST(HttpLimits, ACancelStopsAnExchangeThatTrickles) {
  CRawServer server({{.bytes = kHead, .tail = ERawTail::kEndless, .trickleMs = 200}});
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(server.Url("/slow"), tdwutil::kHttpGet);
  std::atomic<bool> sent = true;
  std::thread sender([&] { sent = request->Send(); });
  ASSERT_TRUE(server.RequestArrived().Wait());
  Sleep(500);
  const ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(request->Cancel());
  sender.join();
  EXPECT_FALSE(sent);
  // Wine's WinInet lets the read under way wait for its next byte; Windows' ends it at once.
  EXPECT_LT(Since(start), 2000u);
}

// An answer of exactly the given length, with its Content-Length.
TRawAnswer Whole(size_t length) {
  return {.bytes =
              "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + GeneratedBytes(0, length)};
}

TEST(HttpLimits, KeepsAnAnswerUpToItsCeilingWholeAndDropsALargerOneWithItsRoom) {
  // Not a multiple of either side's reads, so the last read is a short one.
  constexpr uint64_t kShortCeiling = 300'000;
  const struct {
    const char* name;
    bool toFile;
    bool kept;
    uint64_t ceiling;  // 0 for the shipped one, in memory.
    TRawAnswer answer;
  } cases[] = {
      {"an answer of its ceiling", false, true, kShortCeiling, Whole(kShortCeiling)},
      {"an answer one byte longer", false, false, kShortCeiling, Whole(kShortCeiling + 1)},
      {"a download of its ceiling", true, true, kShortCeiling, Whole(kShortCeiling)},
      {"a download one byte longer", true, false, kShortCeiling, Whole(kShortCeiling + 1)},
      {"an answer without end", false, false, 0, {.bytes = kOpenEndedHead, .tail = ERawTail::kEndless}},
      // When its handle closes, Wine's WinInet reads what is left of a chunked body, to keep the connection;
      // Windows' does not. These chunks end, so that it can.
      {"chunks past the ceiling",
       false,
       false,
       0,
       {.bytes = kChunkedHead, .tail = ERawTail::kEndlessChunks, .tailBytes = 4 * kMaxAnswerBytes}},
      {"a download without end", true, false, 1 << 20, {.bytes = kOpenEndedHead, .tail = ERawTail::kEndless}},
  };
  {
    // The first exchange sets up WinInet.
    CRawServer warmUp({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    ASSERT_TRUE(Exchange(warmUp.Url("/"), false, {}).ok);
  }
  for (const auto& [name, toFile, kept, ceiling, answer] : cases) {
    CRawServer server({answer});
    CCommitWatch commit;
    const TExchange exchange = Exchange(server.Url("/big?token=secret"), toFile, {.maxBodyBytes = ceiling});
    const SIZE_T growth = commit.Growth();
    EXPECT_EQ(exchange.ok, kept) << name;
    if (kept) {
      const std::string whole = GeneratedBytes(0, kShortCeiling);
      EXPECT_EQ(exchange.limit, EHttpLimit::kNone) << name;
      if (!toFile) {
        EXPECT_TRUE(exchange.body == whole) << name << ": " << exchange.body.size() << " bytes";
      } else if (!Exists(L"limited.bin")) {
        ADD_FAILURE() << name << ": no file";
      } else {
        EXPECT_TRUE(GetFile(L"limited.bin") == whole) << name;
        ASSERT_TRUE(DeleteFileW(L"limited.bin")) << name;
      }
      continue;
    }
    EXPECT_EQ(exchange.limit, EHttpLimit::kBodyCeiling) << name;
    EXPECT_FALSE(Exists(L"limited.bin")) << name;
    // The request lives on with its receivers; what it read of a dropped answer must not.
    if (!toFile) {
      EXPECT_LE(exchange.bodyRoom, std::string().capacity()) << name;
    }
    if (!HeapKeepsFreedBlocks()) {
      // The ceiling; beside it the first reservation and one read, of 100 KiB each, and the buffers of
      // WinInet and of the server in this process, which a download with nothing in memory takes too: 1 to
      // 3 MiB, more on a busy machine. A string that doubled its room would take 8 MiB more.
      EXPECT_LE(growth, (ceiling ? ceiling : kMaxAnswerBytes) + (4 << 20))
          << name << ": " << (growth >> 10) << " KiB more";
    }
  }
  const std::vector<std::string> log = ReadLog();
  EXPECT_THAT(log, Contains(testing::StartsWith("[ERR] http answer longer than its limit of 16777216 bytes, "
                                                "dropped, address:http://127.0.0.1:")));
  EXPECT_THAT(log, Contains(HasSubstr("its limit of 1048576 bytes, dropped, address:")));
  EXPECT_THAT(log, Contains(HasSubstr("/big?token=******")));
  EXPECT_THAT(log, Not(Contains(HasSubstr("secret"))));
}

}  // namespace
