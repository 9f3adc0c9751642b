#pragma once

#include <winsock2.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CStringW.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestServer.h"

// How a scripted answer ends once its bytes are sent.
enum class ERawEnd {
  kClose,  // An orderly close.
  kReset,  // A reset, with no orderly close.
  kStall,  // Nothing more until the server goes away or EndStalls.
};

struct TRawAnswer {
  std::string bytes{};  // Sent as they stand, so they may break any rule.
  ERawEnd end = ERawEnd::kClose;
  // A reset or close before the request is read.
  bool beforeRequest = false;
  // The bytes wait, once the request is read, until EndStalls.
  bool heldUntilEndStalls = false;
};

// A server on 127.0.0.1 that answers each connection with a script, for the answers that a real server
// never gives. Connection n gets answers[n]; the last answer serves every later connection. It reads
// and records a request whole (head and Content-Length body, a GET's too) before it answers.
class CRawServer {
 public:
  explicit CRawServer(std::vector<TRawAnswer> answers);
  CRawServer(const CRawServer&) = delete;
  CRawServer& operator=(const CRawServer&) = delete;
  ~CRawServer();

  CStringW Url(const std::string& path) const;
  std::vector<TRecordedRequest> Requests() const;

  // Set when a request has been recorded.
  const CTestEvent& RequestArrived() const { return m_requestArrived; }
  void EndStalls() const { m_endStalls.Set(); }

 private:
  void Accept();
  void Serve(SOCKET connection, const TRawAnswer& answer);

  std::vector<TRawAnswer> m_answers;
  SOCKET m_listener = INVALID_SOCKET;
  int m_port = 0;
  CTestEvent m_requestArrived;
  CTestEvent m_endStalls;
  mutable std::mutex m_lock;
  std::vector<TRecordedRequest> m_requests;
  std::vector<std::thread> m_connections;
  std::thread m_acceptor;
};

// A loopback address where nothing listens, so that a connection is refused: its port stays bound for
// the life of the process and is never listened on, so no server of any test can be given it.
CStringW RefusedUrl();
