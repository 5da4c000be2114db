// A tiny HTTP/1.1 server on 127.0.0.1 for the download tests: one thread per connection, canned replies.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qc::testing {

// The pieces are raw bytes, headers included; serve adds nothing of its own.
struct CannedReply {
  std::vector<std::string> pieces;  // written one after the other, with a short pause between
  bool reset = false;               // end with a TCP reset instead of an orderly close
  bool held = false;                // then kept open until the client closes it (ten seconds at most)
  std::string trickle{};            // while held, sent again and again: a body that keeps coming
};

class LoopbackServer {
 public:
  using Handler = std::function<CannedReply(const std::string& path)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~LoopbackServer() {
    // Shutting the listener down makes a blocked accept4 fail, ending accept_loop; setting
    // stopping_ first also cuts any held reply short. Workers are joined only after the acceptor
    // has stopped adding them.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (auto& worker : workers_) worker.join();
  }

  // Replies held open for their whole time: the client waited for more of them.
  int replies_held_to_the_end() const { return held_to_the_end_; }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // A 40000-byte body with the default 16384-byte pieces goes out as the headers, then pieces of
  // 16384, 16384 and 7232 bytes.
  static CannedReply with_length(const std::string& body, std::size_t piece_size = 16 * 1024) {
    CannedReply reply{{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: close\r\n\r\n"}};
    for (std::size_t i = 0; i < body.size(); i += piece_size)
      reply.pieces.push_back(body.substr(i, piece_size));
    return reply;
  }

 private:
  // Each connection gets its own worker thread, kept in workers_ for the destructor to join.
  void accept_loop() {
    while (!stopping_) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, client] { serve(client); });
    }
  }

  // Reads until the headers end or the client stops sending, then takes the path between the
  // request line's first two spaces, so "GET /setup/Setup.exe HTTP/1.1" gives "/setup/Setup.exe".
  void serve(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t read = ::recv(client, buffer, sizeof buffer, 0);
      if (read <= 0) break;
      request.append(buffer, static_cast<std::size_t>(read));
    }
    const auto start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const CannedReply reply = handler_(path);
    for (const auto& piece : reply.pieces) {
      ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (reply.reset) {
      // A zero linger time makes the close below send a reset instead of an orderly close.
      linger hard{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
      if (reply.held) hold(client, reply.trickle);
      ::shutdown(client, SHUT_WR);
      // Having shut its own side, the server reads until the client closes, so the client gets the
      // whole reply before the socket is closed.
      while (::recv(client, buffer, sizeof buffer, 0) > 0) {
      }
    }
    ::close(client);
  }

  // Sends the trickle, then waits up to 100 ms for the client, over and over. It returns early if
  // a send fails or the client closes. Only a hold that lasts the full ten seconds without the
  // server stopping is counted.
  void hold(int client, const std::string& trickle) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
      if (!trickle.empty() && ::send(client, trickle.data(), trickle.size(), MSG_NOSIGNAL) < 0) return;
      pollfd readable{client, POLLIN, 0};
      if (::poll(&readable, 1, 100) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) return;
    }
    if (!stopping_) ++held_to_the_end_;
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> held_to_the_end_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace qc::testing
