/*
 * Answers HTTP requests from a table of routes, with one thread accepting and one thread per
 * connection running Serve. The mutex guards the routes, the recorded targets and the open
 * connections, which those threads and the test share. Each connection carries one request and is
 * then closed. Shutdown runs in a fixed order: the stop flag, the listening socket, the acceptor,
 * the open connections and last the workers.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tq::test {

namespace {

bool SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, so the loop goes on from what was sent. MSG_NOSIGNAL
    // turns a client that has gone away into an error return; without it SIGPIPE could end the
    // test program.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
  if (m_listen < 0) throw std::runtime_error("socket failed");
  const int yes = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // Port 0 lets the system choose a free port, which getsockname then reads back for Url and Port.
  sockaddr_in address = Loopback(0);
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 64) != 0)
    throw std::runtime_error(std::string("bind/listen failed: ") + std::strerror(errno));
  socklen_t length = sizeof address;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Set before the listening socket is shut down, so that AcceptLoop leaves when accept fails
  // instead of trying again.
  m_stopping = true;
  m_stopped.notify_all();
  ::shutdown(m_listen, SHUT_RDWR);
  ::close(m_listen);
  // Once the acceptor has ended no worker can be added, so m_workers can be walked without the
  // lock.
  m_acceptor.join();
  {
    std::lock_guard lock(m_mutex);
    // Shutting a connection down wakes a worker blocked in recv or send. The lock is released
    // before the joins because each worker needs it to remove its own connection.
    for (int fd : m_openConnections) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& worker : m_workers) worker.join();
}

void LoopbackHttpServer::Route(const std::string& path, HttpReply reply) {
  std::lock_guard lock(m_mutex);
  m_routes.emplace_back(path, std::move(reply));
}

std::string LoopbackHttpServer::Url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

std::vector<std::string> LoopbackHttpServer::Received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

int LoopbackHttpServer::ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd); // bound but never listening, then closed: connecting is refused
  return ntohs(address.sin_port);
}

void LoopbackHttpServer::AcceptLoop() {
  while (!m_stopping) {
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0) {
      if (m_stopping) break;
      continue;
    }
    std::lock_guard lock(m_mutex);
    m_openConnections.push_back(fd);
    m_workers.emplace_back([this, fd] { Serve(fd); });
  }
}

bool LoopbackHttpServer::WaitOrStop(int ms) {
  std::unique_lock lock(m_mutex);
  return m_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

void LoopbackHttpServer::Serve(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  const auto firstSpace = head.find(' ');
  const auto secondSpace = head.find(' ', firstSpace + 1);
  // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
  // "/a?x=1" and the path below is "/a".
  const std::string target =
      firstSpace == std::string::npos ? "" : head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const std::string path = target.substr(0, target.find('?'));

  HttpReply reply{404, "Not Found", {}, "no such page"};
  {
    std::lock_guard lock(m_mutex);
    // Recorded before anything is sent, so a client that has its reply finds its request in
    // Received.
    m_received.push_back(target);
    // The scan does not stop at a match, so the route added last for a path wins.
    for (const auto& [routePath, routeReply] : m_routes)
      if (routePath == path) reply = routeReply;
  }
  if (reply.hang) {
    WaitOrStop(60'000);
  } else {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    bool ok = SendAll(fd, out);
    const int pieces = std::max(1, reply.pieces);
    // Rounded up: 10 bytes in 3 pieces go out as 4, 4 and 2. An empty body gives a step of 0, but
    // the loop is then never entered.
    const std::size_t step = (reply.body.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; ok && at < reply.body.size(); at += step) {
      if (at > 0 && reply.pauseMs > 0 && WaitOrStop(reply.pauseMs)) break;
      ok = SendAll(fd, reply.body.substr(at, step));
    }
  }
  {
    // The descriptor leaves the list before it is closed; otherwise the destructor could shut down
    // a number the system had already reused.
    std::lock_guard lock(m_mutex);
    m_openConnections.erase(std::remove(m_openConnections.begin(), m_openConnections.end(), fd),
                            m_openConnections.end());
  }
  ::close(fd);
}

} // namespace tq::test
