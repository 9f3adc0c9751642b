#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "tests/asynchttp/http/CommitWatch.h"
#include "tests/support/HeapChecks.h"
#include "tests/support/LogReader.h"
#include "tests/support/RawServer.h"
#include "tests/support/Sandbox.h"

namespace {

using tdwutil::any_cast;
using tdwutil::CAsyncResult;

// What an asynchronous request handed its receiver.
struct TOutcome {
  CTestEvent done;
  int result = 0;
  std::string streamed;  // The chunks, one after another.
  std::string body;
};

class CRecorder final : public tdwutil::IAsyncCallback {
 public:
  explicit CRecorder(TOutcome& outcome) : m_outcome(outcome) {}

  void OnResult(CAsyncResult* result) override {
    const std::unique_ptr<CAsyncResult> owned(result);
    const THttpResponseResult& record = *any_cast<THttpResponseResult>(&owned->value);
    if (record.result == kHttpChunk) {
      m_outcome.streamed += *any_cast<std::string>(&owned->data);
      return;
    }
    m_outcome.result = record.result;
    if (record.request) m_outcome.body = record.request->GetResponseBody();
    TOutcome& outcome = m_outcome;
    if (autoDelete) delete this;
    outcome.done.Set();
  }
  void Cancel(int /*detached*/) override {}

 private:
  TOutcome& m_outcome;
};

enum class EInto { kMemory, kFile, kResumedFile, kStream };

struct TReceived {
  int result = 0;
  std::string bytes;  // What reached the caller: the body, the file or the chunks.
  bool fileLeft = false;
};

constexpr wchar_t kFileName[] = L"framed.bin";
// What a resumed download holds from an earlier answer.
constexpr char kEarlierBytes[] = "earlier";

TReceived Receive(const CStringW& url, EInto into) {
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, tdwutil::kHttpGet);
  TReceived received;
  if (into == EInto::kFile || into == EInto::kResumedFile) {
    if (into == EInto::kResumedFile) PutFile(kFileName, kEarlierBytes);
    received.result = request->DownloadToFile(kFileName, into == EInto::kResumedFile) ? kHttpSucceeded : kHttpNotSent;
    received.fileLeft = Exists(kFileName);
    if (received.fileLeft) received.bytes = GetFile(kFileName);
    DeleteFileW(kFileName);
    return received;
  }
  TOutcome outcome;
  if (into == EInto::kStream) request->StreamToCallback();
  EXPECT_TRUE(request->SendAsync(new CRecorder(outcome)));
  EXPECT_TRUE(outcome.done.Wait());
  received.result = outcome.result;
  received.bytes = into == EInto::kStream ? outcome.streamed : outcome.body;
  return received;
}

// How an answer ends.
enum class EVerdict {
  kWhole,
  kShort,       // No answer, since less came than its length: it says nothing of the framing.
  kUnreadable,  // No answer, since its framing cannot be read.
};

TEST(HttpFraming, AnAnswerWhoseLengthCannotBeReadIsNoAnswer) {
  // Each answer sends its bytes and then closes the connection.
  const std::string three = "abc";
  const std::string five = "abcde";
  const std::string hundred(100, 'x');
  const struct {
    const char* name;
    std::string answer;
    EVerdict verdict;
  } cases[] = {
      {"2^63", "Content-Length: 9223372036854775808\r\n\r\n" + three, EVerdict::kUnreadable},
      {"a sign", "Content-Length: -5\r\n\r\n" + three, EVerdict::kUnreadable},
      {"two lengths that differ", "Content-Length: 5\r\nContent-Length: 100\r\n\r\n" + hundred, EVerdict::kUnreadable},
      {"list members that differ", "Content-Length: 5, 100\r\n\r\n" + hundred, EVerdict::kUnreadable},
      {"an empty value", "Content-Length: \r\n\r\n" + three, EVerdict::kUnreadable},
      {"letters", "Content-Length: 3a\r\n\r\n" + three, EVerdict::kUnreadable},
      {"2^32 - 1", "Content-Length: 4294967295\r\n\r\n" + three, EVerdict::kShort},
      {"2^63 - 1", "Content-Length: 9223372036854775807\r\n\r\n" + three, EVerdict::kShort},
      {"a list of one length", "Content-Length: 5, 5\r\n\r\n" + five, EVerdict::kWhole},
      {"two headers of one length", "Content-Length: 5\r\nContent-Length: 5\r\n\r\n" + five, EVerdict::kWhole},
      // Chunks carry lengths of their own, which take the place of the Content-Length.
      {"chunks beside letters",
       "Transfer-Encoding: chunked\r\nContent-Length: abc\r\n\r\n5\r\n" + five + "\r\n0\r\n\r\n", EVerdict::kWhole},
  };
  const struct {
    EInto into;
    const char* name;
  } intos[] = {
      {EInto::kMemory, "memory"}, {EInto::kFile, "file"}, {EInto::kResumedFile, "resumed"}, {EInto::kStream, "stream"}};

  std::vector<std::pair<std::string, bool>> addresses;  // Masked, and whether its framing is unreadable.
  for (size_t row = 0; row < std::size(cases); ++row) {
    const auto& [name, answer, verdict] = cases[row];
    for (const auto& [into, intoName] : intos) {
      CRawServer server({{.bytes = "HTTP/1.1 200 OK\r\n" + answer}});
      const std::string path = "/" + std::to_string(row) + "-" + intoName + "?token=";
      const TReceived received = Receive(server.Url(path + "secret"), into);
      addresses.emplace_back(WideToUtf8(server.Url(path + "******")), verdict == EVerdict::kUnreadable);
      const std::string what = std::string(name) + ", into " + intoName;
      if (verdict == EVerdict::kWhole) {
        EXPECT_EQ(received.result, kHttpSucceeded) << what;
        EXPECT_EQ(received.bytes, five) << what;
        continue;
      }
      EXPECT_EQ(received.result, kHttpNotSent) << what;
      if (verdict == EVerdict::kUnreadable) {
        // Not one byte of it reaches the caller; a resumed download keeps what it had.
        EXPECT_EQ(received.bytes, into == EInto::kResumedFile ? kEarlierBytes : "") << what;
      }
      if (into == EInto::kFile) {
        EXPECT_FALSE(received.fileLeft) << what;
      }
    }
  }

  const std::vector<std::string> log = ReadLog();
  for (const auto& [address, unreadable] : addresses) {
    EXPECT_EQ(
        std::count(log.begin(), log.end(), "[ERR] http answer with an unreadable length, dropped, address:" + address),
        unreadable ? 1 : 0)
        << address;
  }
  EXPECT_THAT(log, testing::Not(testing::Contains(testing::HasSubstr("secret"))));
}

TEST(HttpFraming, AnAnswerTakesRoomForWhatArrivedNotForWhatItPromised) {
  {
    // The first exchange sets up WinInet.
    CRawServer warmUp({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    ASSERT_TRUE(CreateHttpWebRequest(warmUp.Url("/"), tdwutil::kHttpGet)->Send());
  }

  // Twenty answers at once, each 200 KiB and then silent until the deadline ends it.
  constexpr int kAnswers = 20;
  const std::string arrived(200 << 10, 'x');
  const struct {
    const char* name;
    const char* head;
  } cases[] = {
      {"without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
      {"promising 15 MiB", "HTTP/1.1 200 OK\r\nContent-Length: 15728640\r\n\r\n"},
  };
  SIZE_T growth[std::size(cases)] = {};
  for (size_t row = 0; row < std::size(cases); ++row) {
    // A server for each, since WinInet opens only a few connections at once to one server.
    std::vector<std::unique_ptr<CRawServer>> servers;
    for (int answer = 0; answer < kAnswers; ++answer) {
      servers.push_back(std::make_unique<CRawServer>(
          std::vector<TRawAnswer>{{.bytes = cases[row].head + arrived, .end = ERawEnd::kStall}}));
    }
    CCommitWatch commit(MappedCommit);
    std::vector<std::thread> senders;
    for (const std::unique_ptr<CRawServer>& server : servers) {
      senders.emplace_back([url = server->Url("/silent")] {
        const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(url, tdwutil::kHttpGet);
        request->SetLimits({.deadlineMs = 3000});
        EXPECT_FALSE(request->Send());
      });
    }
    for (std::thread& sender : senders) sender.join();
    growth[row] = commit.Growth();
  }
  if (!HeapKeepsFreedBlocks()) {
    // Room for each promise would be 300 MiB more.
    EXPECT_LE(growth[1], growth[0] + (64 << 20)) << cases[0].name << ": " << (growth[0] >> 10) << " KiB more; "
                                                 << cases[1].name << ": " << (growth[1] >> 10) << " KiB more";
  }

  // A sound answer still ends with room for its length alone, not for what doubling would reach.
  constexpr size_t kSoundLength = 16 * 102400 + 1;
  CRawServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSoundLength) + "\r\n\r\n" +
                               std::string(kSoundLength, 'y')}});
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(server.Url("/sound"), tdwutil::kHttpGet);
  ASSERT_TRUE(request->Send());
  EXPECT_EQ(request->GetResponseBody().size(), kSoundLength);
  EXPECT_EQ(request->GetResponseBody().capacity(), kSoundLength);
}

}  // namespace
