// An HTTPS server on 127.0.0.1 for the download tests: `openssl s_server` with a certificate made
// for the test, serving canned responses from files (or from a pipe, for a body that keeps coming);
// and a way to make the real HTTP client trust it without touching the machine's own CA store.
#pragma once

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qc::testing {

class TlsLoopbackServer {
 public:
  TlsLoopbackServer() {
    char folder[] = "/tmp/qc-tls-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
      why_not_ = "no scratch folder";
      return;
    }
    folder_ = folder;
    if (run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key_path(), "-out", certificate_path(), "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1", "-days", "2"}) != 0) {
      why_not_ = "the openssl command cannot make a certificate (is openssl installed?)";
      return;
    }
    start_server();
  }

  ~TlsLoopbackServer() {
    stopping_ = true;
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    for (auto& writer : writers_) writer.join();
    if (output_ >= 0) ::close(output_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Empty when the server runs; else why it does not.
  const std::string& why_not() const { return why_not_; }
  std::string certificate_path() const { return folder_ + "/certificate.pem"; }
  std::string url(const std::string& name) const { return "https://127.0.0.1:" + port_ + "/" + name; }

  // `response` is the whole answer, head and body, sent for GET /`name`.
  void serve(const std::string& name, const std::string& response) const {
    std::ofstream(std::filesystem::path(folder_) / name, std::ios::binary) << response;
  }

  // GET /`name` answers `head`, then a body that keeps coming for a while: kBlocks blocks of 16 KiB,
  // one every kPause. The server reads it from a pipe, so it takes each block only as it sends it
  // on; the future tells, once the request is over, whether it took the body to its end, as it
  // does only for a client that reads the body to its end.
  std::shared_future<bool> serve_endless(const std::string& name, const std::string& head) {
    const std::string path = folder_ + "/" + name;
    std::promise<bool> read_whole;
    std::shared_future<bool> future = read_whole.get_future().share();
    if (::mkfifo(path.c_str(), 0600) != 0) {
      read_whole.set_value(false);
      return future;
    }
    writers_.emplace_back([this, path, head, read_whole = std::move(read_whole)]() mutable {
      read_whole.set_value(write_endless(path, head));
    });
    return future;
  }

 private:
  std::string key_path() const { return folder_ + "/key.pem"; }

  // s_server reads its file 16 KiB at a time and holds back one such block before sending.
  static constexpr std::size_t kBlock = 16 * 1024;
  static constexpr int kBlocks = 300;
  static constexpr std::chrono::milliseconds kPause{50};

  bool write_endless(const std::string& path, std::string head) {
    // A write to a pipe the server has closed then fails with EPIPE; the signal stays with this thread.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    int fd = -1;
    // No reader before the request comes; waits at most a minute for it.
    for (int tries = 0; fd < 0 && tries < 6000 && !stopping_; ++tries) {
      fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFL, 0);
    head.resize(((head.size() + kBlock - 1) / kBlock + 1) * kBlock, 'e');
    bool whole = write_all(fd, head);
    for (int block = 0; whole && block < kBlocks && !stopping_; ++block) {
      std::this_thread::sleep_for(kPause);
      whole = write_all(fd, std::string(kBlock, 'e'));
    }
    ::close(fd);
    return whole && !stopping_;
  }

  static bool write_all(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0) return false;
      done += static_cast<std::size_t>(written);
    }
    return true;
  }

  static std::vector<char*> argv_of(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
  }

  int run(std::vector<std::string> arguments) const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto argv = argv_of(arguments);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // -HTTP: each request names a file in the current folder that holds a complete response.
  void start_server() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> arguments{"openssl",          "s_server", "-accept",  "127.0.0.1:0", "-cert",
                                       certificate_path(), "-key",     key_path(), "-HTTP"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto argv = argv_of(arguments);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // Kept open to the end: the server writes a line per request and must not meet a closed pipe.
    output_ = pipe_fds[0];
    std::string printed;
    char buffer[256];
    while (pid_ > 0 && printed.find('\n', printed.find("ACCEPT")) == std::string::npos) {
      const ssize_t read = ::read(output_, buffer, sizeof buffer);
      if (read <= 0) break;
      printed.append(buffer, static_cast<std::size_t>(read));
    }
    const auto accept = printed.find("ACCEPT 127.0.0.1:");
    if (accept == std::string::npos) {
      why_not_ = "openssl s_server does not start";
      return;
    }
    const auto digits = accept + std::string("ACCEPT 127.0.0.1:").size();
    port_ = printed.substr(digits, printed.find('\n', digits) - digits);
  }

  std::string folder_;
  std::string port_;
  std::string why_not_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> writers_;
};

// Runs `work` on a thread of its own whose mount namespace shows `certificate` in place of
// libcurl's CA bundle, so the real client verifies the test server as it would any other. Gives why
// not when the machine does not allow it (no root, no mount namespaces).
inline std::optional<std::string> run_trusting(const std::string& certificate,
                                               const std::function<void()>& work) {
  std::optional<std::string> why_not;
  std::thread thread([&] {
    CURL* easy = curl_easy_init();
    char* bundle = nullptr;
    if (easy == nullptr || curl_easy_getinfo(easy, CURLINFO_CAINFO, &bundle) != CURLE_OK ||
        bundle == nullptr) {
      why_not = "libcurl names no CA bundle file";
    } else if (::unshare(CLONE_NEWNS) != 0) {
      why_not = "no mount namespace of our own (needs root)";
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount(certificate.c_str(), bundle, nullptr, MS_BIND, nullptr) != 0) {
      why_not = "cannot bind a certificate over " + std::string(bundle);
    }
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (!why_not) work();
  });
  thread.join();
  return why_not;
}

}  // namespace qc::testing
