// A loopback HTTP/1.1 file server that sends with sendfile, so the client, not the server, sets the pace.
// One connection at a time; stops by itself after `max_requests` answers or 60 s without a connection.
// Usage: qc_bench_file_server <folder> <port file> <max requests>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Loops because send may take fewer bytes than asked. It gives up quietly on an error or a closed
// peer, and MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
void send_all(int socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void answer(int socket, const std::string& folder) {
  std::string head;
  char buffer[4096];
  // Reads until the blank line that ends the headers, or stops at 64 KiB. A request body, if there
  // is one, is never read.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  // "GET /name HTTP/1.1": only plain names inside the folder.
  const auto first = head.find(' ');
  // The name lies between the first two spaces, minus the "/" after the first one: "GET /a.bin
  // HTTP/1.1" gives "a.bin".
  const auto second = head.find(' ', first + 1);
  const std::string name = first == std::string::npos ? "" : head.substr(first + 2, second - first - 2);
  // A name with "/" or a leading "." is refused, which rules out subfolders, ".." and hidden
  // files. A refusal or a failed open gets the 404 below.
  const int file = name.empty() || name.find('/') != std::string::npos || name.starts_with(".")
                       ? -1
                       : ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat facts {};
  // fstat supplies the size that Content-Length announces.
  if (file < 0 || ::fstat(file, &facts) != 0) {
    send_all(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    if (file >= 0) ::close(file);
    return;
  }
  send_all(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(facts.st_size) + "\r\nConnection: close\r\n\r\n");
  off_t offset = 0;
  // sendfile advances offset itself. The loop repeats until the whole file is sent and stops early
  // on an error or a zero return, which leaves the client a short body.
  while (offset < facts.st_size) {
    if (::sendfile(socket, file, &offset, static_cast<std::size_t>(facts.st_size - offset)) <= 0) break;
  }
  ::close(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <folder> <port file> <max requests>\n", argv[0]);
    return 2;
  }
  // Listens on loopback only with port 0, so the kernel picks a free port, which getsockname reads
  // back into address.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("listen");
    return 1;
  }
  {
    // Written whole, then renamed, so a reader never sees half a number.
    const std::string part = std::string(argv[2]) + ".part";
    // ntohs turns the port back to host order before it is written as text.
    std::ofstream(part) << ntohs(address.sin_port) << "\n";
    std::rename(part.c_str(), argv[2]);
  }
  const int max_requests = std::atoi(argv[3]);
  // served counts answered connections only; a failed accept4 does not count.
  for (int served = 0; served < max_requests;) {
    pollfd waiting{listener, POLLIN, 0};
    // Waits at most 60 s for the next client; a time-out or a poll error ends the server.
    if (::poll(&waiting, 1, 60000) <= 0) break;
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Each connection is answered in full before the next is accepted; shutting down the write
    // side then marks the end of the response.
    answer(connection, argv[1]);
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
    ++served;
  }
  ::close(listener);
  return 0;
}
