#include "tests/support/RawServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Common/text/Convert.h"

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool Receive(SOCKET connection, std::string& bytes) {
  char buffer[16384];
  const int count = recv(connection, buffer, sizeof(buffer), 0);
  if (count <= 0) return false;
  bytes.append(buffer, count);
  return true;
}

// False when the client has gone.
bool SendAll(SOCKET connection, std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = send(connection, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(sent);
  }
  return true;
}

// The request line and headers of a head that ends with an empty line.
void ParseHead(const std::string& head, TRecordedRequest& request) {
  size_t lineStart = 0;
  for (size_t lineEnd; (lineEnd = head.find("\r\n", lineStart)) != std::string::npos; lineStart = lineEnd + 2) {
    const std::string line = head.substr(lineStart, lineEnd - lineStart);
    if (line.empty()) break;
    if (lineStart == 0) {
      const size_t space = line.find(' ');
      request.method = line.substr(0, space);
      request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
      continue;
    }
    const size_t colon = line.find(':');
    const size_t valueStart = line.find_first_not_of(' ', colon + 1);
    request.headers.emplace_back(line.substr(0, colon),
                                 valueStart == std::string::npos ? std::string() : line.substr(valueStart));
  }
}

// False when the client went away before the request was whole.
bool ReadRequest(SOCKET connection, TRecordedRequest& request) {
  std::string bytes;
  size_t headEnd;
  while ((headEnd = bytes.find(kHeadEnd)) == std::string::npos) {
    if (!Receive(connection, bytes)) return false;
  }
  request.head = bytes.substr(0, headEnd + kHeadEnd.size());
  ParseHead(request.head, request);
  const size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
  request.body = bytes.substr(request.head.size());
  while (request.body.size() < length) {
    if (!Receive(connection, request.body)) return false;
  }
  return true;
}

void Reset(SOCKET connection) {
  const linger abort{1, 0};
  setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof(abort));
  closesocket(connection);
}

}  // namespace

CRawServer::CRawServer(std::vector<TRawAnswer> answers) : m_answers(std::move(answers)) {
  WSADATA data;
  if (m_answers.empty() || WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("No sockets");
  m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof(address);
  if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_listener, SOMAXCONN) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("Cannot listen on loopback");
  }
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { Accept(); });
}

CRawServer::~CRawServer() {
  EndStalls();
  closesocket(m_listener);  // Ends the accept.
  m_acceptor.join();
  for (std::thread& connection : m_connections) connection.join();
  WSACleanup();
}

void CRawServer::Accept() {
  for (size_t count = 0;; ++count) {
    const SOCKET connection = accept(m_listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return;
    const TRawAnswer& answer = m_answers[std::min(count, m_answers.size() - 1)];
    m_connections.emplace_back([this, connection, &answer] { Serve(connection, answer); });
  }
}

void CRawServer::Serve(SOCKET connection, const TRawAnswer& answer) {
  if (!answer.beforeRequest) {
    TRecordedRequest request;
    if (!ReadRequest(connection, request)) {
      closesocket(connection);
      return;
    }
    {
      const std::scoped_lock lock(m_lock);
      m_requests.push_back(std::move(request));
    }
    m_requestArrived.Set();
    if (answer.heldUntilEndStalls) static_cast<void>(m_endStalls.Wait());
    if (SendAll(connection, answer.bytes)) SendTail(connection, answer);
  }
  switch (answer.end) {
    case ERawEnd::kReset: Reset(connection); return;
    case ERawEnd::kStall: (void)m_endStalls.Wait(); break;
    case ERawEnd::kClose: break;
  }
  shutdown(connection, SD_SEND);
  closesocket(connection);
}

void CRawServer::SendTail(SOCKET connection, const TRawAnswer& answer) const {
  if (answer.tail == ERawTail::kNone) return;
  const size_t piece = answer.trickleMs ? 1 : 0x10000;
  for (uint64_t offset = 0; !m_endStalls.Wait(answer.trickleMs) && (!answer.tailBytes || offset < answer.tailBytes);
       offset += piece) {
    std::string bytes = GeneratedBytes(offset, piece);
    if (answer.tail == ERawTail::kEndlessChunks) {
      char size[16];
      snprintf(size, sizeof(size), "%zx\r\n", piece);
      bytes = size + bytes + "\r\n";
    }
    if (!SendAll(connection, bytes)) return;
  }
}

CStringW CRawServer::Url(const std::string& path) const {
  return FormatText(L"http://127.0.0.1:%d%s", m_port, Utf8ToWide(path));
}

std::vector<TRecordedRequest> CRawServer::Requests() const {
  const std::scoped_lock lock(m_lock);
  return m_requests;
}

CStringW RefusedUrl() {
  // A port that was listened on and closed goes back to the system, which soon hands it to the next
  // server that asks, in a test running beside this one.
  class CReservedPort {
   public:
    CReservedPort() {
      WSADATA data;
      if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("No sockets");
      m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      int size = sizeof(address);
      if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
          getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("Cannot reserve a loopback port");
      }
      port = ntohs(address.sin_port);
    }
    ~CReservedPort() {
      closesocket(m_socket);
      WSACleanup();
    }
    int port = 0;

   private:
    SOCKET m_socket = INVALID_SOCKET;
  };
  static const CReservedPort reserved;
  return FormatText(L"http://127.0.0.1:%d/", reserved.port);
}
