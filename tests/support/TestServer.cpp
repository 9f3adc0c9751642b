#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "tests/support/TestServer.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>

#include <httplib.h>

#include "Common/text/Convert.h"
#include "tests/support/Certificates.h"
#include "tests/support/Sandbox.h"

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(y); });
}

// What the server library adds of its own to a request's headers.
bool IsServerNote(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

TRecordedRequest Record(const httplib::Request& request) {
  TRecordedRequest recorded{request.method, request.target, {}, request.body, {}};
  for (const auto& [name, value] : request.headers) {
    if (!IsServerNote(name)) recorded.headers.emplace_back(name, value);
  }
  return recorded;
}

void Fill(const TTestAnswer& answer, httplib::Response& response) {
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  const std::string type = response.has_header("Content-Type") ? response.get_header_value("Content-Type") : "";
  if (answer.generatedLength == 0 && !answer.chunked && !answer.trickleMs) {
    response.body = answer.body;
    return;
  }

  constexpr size_t kPiece = 64 * 1024;
  const uint64_t start = answer.generatedOffset;
  const uint64_t length = answer.generatedLength ? answer.generatedLength : answer.body.size();
  const std::string fixed = answer.generatedLength ? std::string() : answer.body;
  auto piece = [start, fixed](uint64_t offset, size_t count) {
    return fixed.empty() ? GeneratedBytes(start + offset, count) : fixed.substr(offset, count);
  };
  if (const DWORD trickleMs = answer.trickleMs) {
    response.set_chunked_content_provider(type, [=](size_t offset, httplib::DataSink& sink) {
      if (offset >= length) {
        sink.done();
        return true;
      }
      // A client that has gone ends the wait.
      constexpr DWORD kLookMs = 100;
      for (DWORD waited = 0; waited < trickleMs; waited += kLookMs) {
        if (!sink.is_writable()) return false;
        Sleep(kLookMs);
      }
      const std::string bytes = piece(offset, 1);
      return sink.write(bytes.data(), bytes.size());
    });
  } else if (answer.chunked) {
    response.set_chunked_content_provider(type, [=](size_t offset, httplib::DataSink& sink) {
      if (offset >= length) {
        sink.done();
        return true;
      }
      const std::string bytes = piece(offset, std::min<uint64_t>(kPiece, length - offset));
      return sink.write(bytes.data(), bytes.size());
    });
  } else {
    response.set_content_provider(length, type, [=](size_t offset, size_t count, httplib::DataSink& sink) {
      const std::string bytes = piece(offset, std::min(count, kPiece));
      return sink.write(bytes.data(), bytes.size());
    });
  }
}

}  // namespace

std::string TRecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return {};
}

size_t TRecordedRequest::HeaderCount(std::string_view name) const {
  return std::count_if(headers.begin(), headers.end(),
                       [&](const auto& header) { return SameName(header.first, name); });
}

char GeneratedByte(uint64_t offset) { return static_cast<char>('a' + offset % 26 + (offset / 26) % 7); }

std::string GeneratedBytes(uint64_t offset, size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = GeneratedByte(offset + i);
  return bytes;
}

struct CTestServer::TImpl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  CTestEvent listening;
  std::atomic<size_t> handshakes = 0;
  std::atomic<size_t> resets = 0;
};

CTestServer::CTestServer() : m_impl(new TImpl{std::make_unique<httplib::Server>(), {}, {}}) { Start(); }

CTestServer::CTestServer(const CStringW& certificate) : m_secure(true) {
  TrustTestAuthority();
  const std::string certificatePath = WideToUtf8(CertificatePath(certificate + L".pem"));
  const std::string keyPath = WideToUtf8(CertificatePath(certificate + L".key"));
  m_impl.reset(new TImpl{std::make_unique<httplib::SSLServer>(certificatePath.c_str(), keyPath.c_str()), {}, {}});
  if (!m_impl->server->is_valid()) throw std::runtime_error("Cannot serve HTTPS as " + WideToUtf8(certificate));
  // A reset handshake pauses at the client's hello, so the server library gives the connection up without
  // a word, no alert and no close notice; the zero linger makes its close a reset.
  SSL_CTX_set_client_hello_cb(
      static_cast<httplib::SSLServer&>(*m_impl->server).ssl_context(),
      [](SSL* ssl, int* /*alert*/, void* impl) {
        auto& counts = *static_cast<TImpl*>(impl);
        ++counts.handshakes;
        for (size_t left = counts.resets; left > 0;) {
          if (!counts.resets.compare_exchange_weak(left, left - 1)) continue;
          const linger abort{1, 0};
          setsockopt(static_cast<SOCKET>(SSL_get_fd(ssl)), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                     sizeof(abort));
          return SSL_CLIENT_HELLO_RETRY;
        }
        return SSL_CLIENT_HELLO_SUCCESS;
      },
      m_impl.get());
  Start();
}

CTestServer::~CTestServer() {
  m_impl->server->stop();
  m_impl->thread.join();
}

void CTestServer::Start() {
  httplib::Server& server = *m_impl->server;
  auto handle = [this](const httplib::Request& request, httplib::Response& response) {
    // The server library would cut every answer to the request's Range on its own; a test scripts its
    // ranges, and a server that ignores them, itself. The request is the library's own local variable.
    const_cast<httplib::Request&>(request).ranges.clear();
    Fill(Dispatch(Record(request)), response);
  };
  // One request per connection: a connection that WinInet keeps open would hold the server's stop for
  // the whole keep-alive time.
  server.set_keep_alive_max_count(1);
  server.Get(".*", handle).Post(".*", handle).Put(".*", handle).Delete(".*", handle).Options(".*", handle);
  m_port = server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("Cannot listen on loopback");
  // The library's stop() does nothing until its accept loop has begun, and the loop would then never
  // end, so the server is only handed out once the loop runs. The loop makes its task queue as it begins.
  server.new_task_queue = [&listening = m_impl->listening, makeQueue = std::move(server.new_task_queue)] {
    listening.Set();
    return makeQueue();
  };
  // The socket listens already, so a client may connect before the thread accepts.
  m_impl->thread = std::thread([&server] { server.listen_after_bind(); });
  static_cast<void>(m_impl->listening.Wait(INFINITE));
}

TTestAnswer CTestServer::Dispatch(const TRecordedRequest& request) {
  TTestHandler handler;
  {
    const std::scoped_lock lock(m_lock);
    m_requests.push_back(request);
    const auto found = m_handlers.find(request.target.substr(0, request.target.find('?')));
    if (found != m_handlers.end()) handler = found->second;
    const auto fallback = m_handlers.find(kAnyPath);
    if (!handler && fallback != m_handlers.end()) handler = fallback->second;
  }
  if (!handler) return {.status = 404, .body = "no such page"};
  return handler(request);
}

void CTestServer::On(const std::string& path, TTestHandler handler) {
  const std::scoped_lock lock(m_lock);
  m_handlers[path] = std::move(handler);
}

void CTestServer::Answer(const std::string& path, TTestAnswer answer) {
  On(path, [answer = std::move(answer)](const TRecordedRequest&) { return answer; });
}

CStringW CTestServer::Url(const std::string& path) const {
  return FormatText(m_secure ? L"https://localhost:%d%s" : L"http://127.0.0.1:%d%s", m_port, Utf8ToWide(path));
}

std::vector<TRecordedRequest> CTestServer::Requests() const {
  const std::scoped_lock lock(m_lock);
  return m_requests;
}

size_t CTestServer::Fetches(const std::string& target) const {
  const std::scoped_lock lock(m_lock);
  return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                           [&](const TRecordedRequest& request) { return request.target == target; }));
}

void CTestServer::ResetHandshakes(size_t count) { m_impl->resets = count; }

size_t CTestServer::Handshakes() const { return m_impl->handshakes; }
