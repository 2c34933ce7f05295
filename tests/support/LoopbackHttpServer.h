#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that a test starts for itself: fixed replies by path, slow
// bodies, replies that never come, and a record of what was asked. One thread accepts; each
// connection gets its own, so several requests are served at once.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tq::test {

struct HttpReply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  /// The body is sent in this many pieces, `pauseMs` apart (a slow body).
  int pieces = 1;
  int pauseMs = 0;
  /// Reads the request and never answers (until the server stops).
  bool hang = false;

  /// A reply that never comes.
  static HttpReply Hang() {
    HttpReply reply;
    reply.hang = true;
    return reply;
  }
};

class LoopbackHttpServer {
public:
  /// Listens on a free port of 127.0.0.1; unknown paths get "404 Not Found".
  LoopbackHttpServer();
  /// Stops accepting, ends hanging replies and joins every thread.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  /// Serves `reply` for requests whose path (before any '?') is `path`.
  void Route(const std::string& path, HttpReply reply);
  /// "http://127.0.0.1:<port>" + `pathAndQuery`.
  std::string Url(const std::string& pathAndQuery) const;
  int Port() const { return m_port; }
  /// Request targets received so far (path and query), in arrival order.
  std::vector<std::string> Received() const;
  /// A port of 127.0.0.1 with nothing listening on it (connections are refused).
  static int ClosedPort();

private:
  void AcceptLoop();
  void Serve(int fd);
  /// Waits up to `ms` or until the server stops; true when it stopped.
  bool WaitOrStop(int ms);

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  std::condition_variable m_stopped;
  std::vector<std::pair<std::string, HttpReply>> m_routes;
  std::vector<std::string> m_received;
  std::vector<std::thread> m_workers;
  std::vector<int> m_openConnections;
  std::thread m_acceptor;
};

} // namespace tq::test
