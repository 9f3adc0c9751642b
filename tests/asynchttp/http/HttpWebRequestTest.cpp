#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <gmock/gmock.h>

#include "asynchttp/http/HttpRequests.h"
#include "tests/support/RawServer.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestServer.h"

namespace {

using tdwutil::any_cast;
using tdwutil::CAny;
using tdwutil::CAsyncResult;
using testing::IsEmpty;

// What one result said, without a reference to the request.
struct TDelivery {
  int code = -1;
  int result = 0;
  int status = 0;
  std::string data;
  std::string body;
  DWORD thread = 0;
  bool final = false;
};

TDelivery Describe(const CAsyncResult& delivered, bool final) {
  const THttpResponseResult& record = *any_cast<THttpResponseResult>(&delivered.value);
  TDelivery delivery{delivered.code, record.result, record.status, {}, {}, GetCurrentThreadId(), final};
  if (delivered.data.type() == typeid(std::string)) delivery.data = *any_cast<std::string>(&delivered.data);
  if (record.request) delivery.body = record.request->GetResponseBody();
  return delivery;
}

struct TDeliveries {
  std::vector<TDelivery> Taken() {
    const std::scoped_lock hold(lock);
    return list;
  }

  std::mutex lock;
  std::vector<TDelivery> list;
  CTestEvent gone;  // The callback is deleted.
};

// A receiver of its own, which deletes itself as the protocol asks.
class CRecordingCallback final : public tdwutil::IAsyncCallback {
 public:
  explicit CRecordingCallback(TDeliveries& deliveries) : m_deliveries(deliveries) {}
  ~CRecordingCallback() override { m_deliveries.gone.Set(); }

  void OnResult(CAsyncResult* result) override {
    const std::unique_ptr<CAsyncResult> owned(result);
    {
      const std::scoped_lock hold(m_deliveries.lock);
      m_deliveries.list.push_back(Describe(*owned, autoDelete));
    }
    if (autoDelete) delete this;
  }
  void Cancel(int /*detached*/) override {}

 private:
  TDeliveries& m_deliveries;
};

// A request that tells when it goes, and whether it had finished by then.
struct TRequestEnd {
  CTestEvent destroyed;
  std::atomic<bool> finished = false;
};

class CWatchedRequest final : public CHttpWebRequest {
 public:
  CWatchedRequest(const CStringW& url, TRequestEnd& end) : CHttpWebRequest(url), m_end(end) {}
  ~CWatchedRequest() override {
    m_end.finished = IsCancelled();
    m_end.destroyed.Set();
  }

 private:
  TRequestEnd& m_end;
};

CRefPtr<CHttpWebRequest> MakeWatchedRequest(const CStringW& url, TRequestEnd& end) {
  CRefPtr<CHttpWebRequest> request(new CWatchedRequest(url, end));
  request->SetSelf(request);
  return request;
}

TEST(HttpWebRequest, DeliversTheOutcomeOnAWorkerAndLivesUntilItsOwnSendReturns) {
  CTestServer server;
  server.Answer("/page", {.body = "hello"});
  server.Answer("/missing", {.status = 404, .body = "gone"});
  server.Answer("/last", {.status = 299, .body = "still fine"});
  server.Answer("/choices", {.status = 300, .body = "pick one"});

  // The unsent request goes where nothing listens. A server's reset will not do: Wine's WinInet now and
  // then takes it for an orderly end, and that for an answer without a status line.
  struct TCase {
    CStringW url;
    int result;
    int status;
    const char* body;
  };
  for (const TCase& expected :
       {TCase{server.Url("/page"), kHttpSucceeded, 200, "hello"},
        TCase{server.Url("/last"), kHttpSucceeded, 299, "still fine"},
        TCase{server.Url("/choices"), kHttpErrorStatus, 300, "pick one"},
        TCase{server.Url("/missing"), kHttpErrorStatus, 404, "gone"}, TCase{RefusedUrl(), kHttpNotSent, 400, ""}}) {
    TRequestEnd end;
    TDeliveries deliveries;
    {
      const CRefPtr<CHttpWebRequest> request = MakeWatchedRequest(expected.url, end);
      ASSERT_TRUE(request->SendAsync(new CRecordingCallback(deliveries)));
    }  // The caller lets go at once; the worker and then the result keep the request.
    ASSERT_TRUE(end.destroyed.Wait());
    EXPECT_TRUE(deliveries.gone.IsSet());
    EXPECT_TRUE(end.finished) << "freed during its own delivery";

    const std::vector<TDelivery> taken = deliveries.Taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].code, CAsyncResult::kSucceeded);
    EXPECT_EQ(taken[0].result, expected.result);
    EXPECT_EQ(taken[0].status, expected.status);
    EXPECT_EQ(taken[0].body, expected.body);
    EXPECT_TRUE(taken[0].final);
    EXPECT_NE(taken[0].thread, GetCurrentThreadId());
  }
}

TEST(HttpWebRequest, WithoutAUrlAnswersAtOnceOnTheCallersThread) {
  TDeliveries deliveries;
  const CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(L"", tdwutil::kHttpGet);
  EXPECT_FALSE(request->SendAsync(new CRecordingCallback(deliveries)));
  EXPECT_TRUE(deliveries.gone.IsSet());
  const std::vector<TDelivery> taken = deliveries.Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].code, CAsyncResult::kFailed);
  EXPECT_EQ(taken[0].result, kHttpNotSent);
  EXPECT_EQ(taken[0].status, 1);
  EXPECT_EQ(taken[0].thread, GetCurrentThreadId());
}

TEST(HttpWebRequest, ARequestThatIsNeverSentGoesWithItsOwner) {
  TRequestEnd end;
  MakeWatchedRequest(L"http://127.0.0.1:1/", end).Reset();
  EXPECT_TRUE(end.destroyed.IsSet());
}

TEST(HttpWebRequest, CancelledFromAnotherThreadDeletesItsCallbackUncalled) {
  // A whole answer, held back until the cancel is done: Wine's WinInet, unlike Windows', lets a read that
  // is under way wait for its bytes, however its handle is closed.
  CRawServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", .heldUntilEndStalls = true}});
  TRequestEnd end;
  TDeliveries deliveries;
  CRefPtr<CHttpWebRequest> request = MakeWatchedRequest(server.Url("/slow"), end);
  ASSERT_TRUE(request->SendAsync(new CRecordingCallback(deliveries)));
  ASSERT_TRUE(server.RequestArrived().Wait());
  EXPECT_TRUE(request->Cancel());
  request.Reset();
  server.EndStalls();

  ASSERT_TRUE(end.destroyed.Wait());
  EXPECT_TRUE(deliveries.gone.IsSet());
  EXPECT_THAT(deliveries.Taken(), IsEmpty());
}

// An owner whose observer lists its callbacks. What it is given outlives it.
class CChunkOwner final : public tdwutil::CEventObserver {
 public:
  explicit CChunkOwner(TDeliveries& deliveries) : m_deliveries(deliveries) {}
  ~CChunkOwner() override { CancelCallbacks(); }

  // NOLINTNEXTLINE(performance-unnecessary-value-param): a handler takes a copy of its user value.
  void OnHttp(CAsyncResult* result, CAny /*user*/) {
    const std::scoped_lock hold(m_deliveries.lock);
    m_deliveries.list.push_back(Describe(*result, false));
    arrived.Set();
  }

  size_t Listed() {
    CSlimLockHolder hold(GetState()->lock);
    return GetState()->callbacks.size();
  }

  CTestEvent arrived;

 private:
  TDeliveries& m_deliveries;
};

TEST(HttpWebRequest, StreamsTheBodyInChunksToTheCallbackAndThenTheOutcome) {
  constexpr size_t kSize = 1 << 20;
  CTestServer server;
  server.Answer("/stream", {.generatedLength = kSize});
  TRequestEnd end;
  TDeliveries deliveries;
  auto owner = std::make_unique<CChunkOwner>(deliveries);
  {
    const CRefPtr<CHttpWebRequest> request = MakeWatchedRequest(server.Url("/stream"), end);
    request->StreamToCallback();
    ASSERT_TRUE(request->SendAsync(tdwutil::MakeAsyncCallback(owner.get(), &CChunkOwner::OnHttp, CAny())));
  }
  ASSERT_TRUE(end.destroyed.Wait());
  EXPECT_EQ(owner->Listed(), 0u);

  const std::vector<TDelivery> taken = deliveries.Taken();
  ASSERT_GT(taken.size(), 2u);
  std::string streamed;
  for (size_t i = 0; i + 1 < taken.size(); ++i) {
    EXPECT_EQ(taken[i].result, kHttpChunk);
    streamed += taken[i].data;
  }
  EXPECT_TRUE(streamed == GeneratedBytes(0, kSize));
  EXPECT_EQ(taken.back().result, kHttpSucceeded);
  EXPECT_EQ(taken.back().body, "");  // The chunks were the body.
}

TEST(HttpWebRequest, AnOwnerGoneBetweenChunksIsNotCalledAgain) {
  // More than one read's worth arrives, then the server stalls until the owner is gone.
  const std::string sent = GeneratedBytes(0, 0x30000);
  CRawServer server({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 262144\r\n\r\n" + sent, .end = ERawEnd::kStall}});
  TRequestEnd end;
  TDeliveries deliveries;
  auto owner = std::make_unique<CChunkOwner>(deliveries);
  {
    const CRefPtr<CHttpWebRequest> request = MakeWatchedRequest(server.Url("/"), end);
    request->StreamToCallback();
    ASSERT_TRUE(request->SendAsync(tdwutil::MakeAsyncCallback(owner.get(), &CChunkOwner::OnHttp, CAny())));
  }
  ASSERT_TRUE(owner->arrived.Wait());
  EXPECT_EQ(owner->Listed(), 1u);  // Listed until its final delivery.
  owner.reset();

  server.EndStalls();
  ASSERT_TRUE(end.destroyed.Wait());
  const std::vector<TDelivery> taken = deliveries.Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].result, kHttpChunk);
  EXPECT_TRUE(sent.starts_with(taken[0].data));
}

}  // namespace
