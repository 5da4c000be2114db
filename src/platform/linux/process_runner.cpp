// Child processes on Linux with posix_spawn (fork would copy a large process for nothing).
#include "platform/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

#include "platform/folders.h"
#include "platform/linux/child_groups.h"
#include "platform/linux/errno_text.h"
#include "platform/linux/script_holder/status_record.h"
#include "platform/program_lookup.h"

extern char** environ;

namespace qc {
namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read_end;
  Fd write_end;
};

Result<Pipe> make_pipe() {
  int fds[2];
  // Close-on-exec, so that children started by other threads never hold our ends open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error{errno_text(errno)};
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

// A captured child runs under a holder that leads a session of its own, and so a process group, which
// the program's end takes along with every process the child started. Without a controlling terminal,
// a script that reaches for one gets an error instead of being stopped for good. The setup program
// stays in ours, left to finish.
enum class ChildSession { own, ours };

// Beside the program, as it is installed and built; never looked up elsewhere (an empty path fails to
// start when the program's own folder cannot be read).
const std::filesystem::path& script_holder() {
  static const std::filesystem::path holder = [] {
    const auto folder = system_folders().resource_folder();
    return folder ? *folder / "qc-script-holder" : std::filesystem::path();
  }();
  return holder;
}

class SpawnAttributes {
 public:
  explicit SpawnAttributes(ChildSession session) {
    ok_ = posix_spawnattr_init(&attributes_) == 0;
    if (!ok_) return;
    // A child starts with default signal handling and nothing blocked, whatever this thread has.
    sigset_t defaults;
    sigset_t none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (session == ChildSession::own) flags |= POSIX_SPAWN_SETSID;
    ok_ = posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
          posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
          posix_spawnattr_setflags(&attributes_, flags) == 0;
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  bool ok() const { return ok_; }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

Result<std::filesystem::path> resolve_program(const std::filesystem::path& program) {
  if (program.native().find('/') != std::string::npos) return program;
  auto found = find_program(program.native(), program_search_folders());
  if (!found) return Error{"program not found"};
  return *found;
}

Result<pid_t> spawn(const std::filesystem::path& executable, std::vector<char*> argv, SpawnActions* actions,
                    ChildSession session) {
  const SpawnAttributes attributes(session);
  if (!attributes.ok()) return Error{errno_text(ENOMEM)};
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, executable.c_str(), actions ? actions->get() : nullptr,
                                attributes.get(), argv.data(), environ);
  if (error != 0) return Error{errno_text(error)};
  return pid;
}

std::vector<char*> argument_vector(const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  return argv;
}

Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Error{errno_text(errno)};
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

// Reads both pipes to their end at once, so a child filling one of them never blocks.
std::optional<int> drain(Fd& output, Fd& error, std::string& output_bytes, std::string& error_bytes) {
  std::array<char, 64 * 1024> buffer;
  while (output.get() >= 0 || error.get() >= 0) {
    std::array<pollfd, 2> polled{pollfd{output.get(), POLLIN, 0}, pollfd{error.get(), POLLIN, 0}};
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      Fd& fd = i == 0 ? output : error;
      const ssize_t read = ::read(fd.get(), buffer.data(), buffer.size());
      if (read > 0) {
        (i == 0 ? output_bytes : error_bytes).append(buffer.data(), static_cast<std::size_t>(read));
      } else if (read == 0 || errno != EINTR) {
        fd.reset();
      }
    }
  }
  return std::nullopt;
}

// The holder's one record, read once the outputs are drained; absent when the holder died first.
Result<std::optional<qc_status_record>> read_status(Fd& status) {
  qc_status_record record{};
  auto* bytes = reinterpret_cast<char*>(&record);
  std::size_t have = 0;
  while (have < sizeof record) {
    const ssize_t read = ::read(status.get(), bytes + have, sizeof record - have);
    if (read == 0) return std::optional<qc_status_record>{};
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return Error{errno_text(errno)};
    have += static_cast<std::size_t>(read);
  }
  return std::optional<qc_status_record>{record};
}

Result<int> exit_code_of(const std::optional<qc_status_record>& record) {
  if (!record) return Error{errno_text(ECHILD)};
  if (record->kind == QC_STATUS_NOT_STARTED) return Error{errno_text(record->value)};
  const int status = record->value;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

class LinuxProcessRunner final : public ProcessRunner {
 public:
  Result<CapturedProcess> run_captured(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments, ProcessOptions) override {
    auto resolved = resolve_program(program);
    if (!resolved) return Error{resolved.error()};
    auto output = make_pipe();
    if (!output) return Error{output.error()};
    auto error = make_pipe();
    if (!error) return Error{error.error()};
    auto status = make_pipe();
    if (!status) return Error{status.error()};
    SpawnActions actions;
    if (!actions.ok() ||
        posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_adddup2(actions.get(), output->write_end.get(), STDOUT_FILENO) != 0 ||
        posix_spawn_file_actions_adddup2(actions.get(), error->write_end.get(), STDERR_FILENO) != 0 ||
        posix_spawn_file_actions_adddup2(actions.get(), status->write_end.get(), QC_STATUS_FD) != 0) {
      return Error{errno_text(ENOMEM)};
    }
    std::vector<char*> argv = argument_vector(*resolved, arguments);
    argv.insert(argv.begin(), const_cast<char*>(script_holder().c_str()));
    auto holder =
        start_tracked_child([&] { return spawn(script_holder(), argv, &actions, ChildSession::own); });
    if (!holder) return Error{holder.error()};
    output->write_end.reset();
    error->write_end.reset();
    status->write_end.reset();
    CapturedProcess captured;
    const auto read_error =
        drain(output->read_end, error->read_end, captured.standard_output, captured.standard_error);
    // Always read and let go of, also when reading the outputs failed.
    const auto record = read_status(status->read_end);
    // A holder gone without a word has ended; one that cannot be heard may still hold processes.
    release_tracked_child(*holder, record && (!*record || (*record)->holder_exits != 0));
    if (read_error) return Error{errno_text(*read_error)};
    if (!record) return Error{record.error()};
    auto exit_code = exit_code_of(*record);
    if (!exit_code) return Error{exit_code.error()};
    captured.exit_code = *exit_code;
    return captured;
  }

  Result<int> run_inherited(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments) override {
    auto resolved = resolve_program(program);
    if (!resolved) return Error{resolved.error()};
    auto pid = spawn(*resolved, argument_vector(*resolved, arguments), nullptr, ChildSession::ours);
    if (!pid) return Error{pid.error()};
    return wait_for(*pid);
  }
};

}  // namespace

ProcessRunner& system_process_runner() {
  static LinuxProcessRunner runner;
  return runner;
}

}  // namespace qc
