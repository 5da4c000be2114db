/*
 * Starts real child programs for tests with posix_spawnp and collects their output and exit
 * status. spawn builds null-terminated argument and environment arrays, points standard output and
 * error at given descriptors, and gives the ending signals default handling with nothing blocked.
 * run_capture and start_xvfb both spawn with the write end of a pipe, then close their own copy of
 * it so that reading stops at end of file. end_process signals and reaps a child and sets its pid
 * to -1, so calling it again does nothing.
 */
#include "support/child_processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qc::testing {

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd,
            int stderr_fd) {
  // The pointers refer into the caller's strings, so argv and env must outlive posix_spawnp; exec
  // needs both arrays to end in nullptr.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  if (stderr_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // The empty mask set below also unblocks these, and neither attribute takes effect without its
  // flag.
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // posix_spawnp reports failure by its return value rather than through pid, so any nonzero
  // result is turned into -1 here.
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string read_to_end(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  // Closing here lets a caller hand over the read end and forget it.
  close(fd);
  return out;
}

void end_process(pid_t& pid, int signal) {
  // A pid of 0 is skipped too, because kill(0, …) would signal the whole process group.
  if (pid <= 0) return;
  kill(pid, signal);
  // There is no timeout, so a child that ignores `signal` blocks here.
  waitpid(pid, nullptr, 0);
  pid = -1;
}

Captured run_capture(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = spawn(argv, env, pipe_fds[1]);
  // Without this close the parent would still hold a writer, and read_to_end would never see end
  // of file.
  close(pipe_fds[1]);
  // The output is read before waitpid, so a child that fills the pipe buffer cannot stall both
  // sides.
  Captured captured{read_to_end(pipe_fds[0])};
  while (!captured.output.empty() && captured.output.back() == '\n') captured.output.pop_back();
  int status = 0;
  // exit_code stays -1 when the spawn or the wait fails, or when the child died by a signal.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    captured.exit_code = WEXITSTATUS(status);
  return captured;
}

std::string start_xvfb(const std::vector<std::string>& env, pid_t& xvfb, const std::string& screen,
                       const std::vector<std::string>& options) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  // The pipe has no close-on-exec flag, so Xvfb inherits the write end whose number it is given.
  std::vector<std::string> command = {
      "Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen + "x24", "-nolisten", "tcp"};
  // The tests' clients come and go in turn, and a server that resets when its last client leaves
  // drops a client whose connection it has taken in but not yet set up.
  command.push_back("-noreset");
  command.insert(command.end(), options.begin(), options.end());
  xvfb = spawn(command, env);
  close(pipe_fds[1]);
  std::string number;
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(pipe_fds[0]);
  // For example, "99\n" read from the pipe gives ":99". If Xvfb ends without writing, the result
  // is "", and `xvfb` may still hold a pid that needs end_process.
  return number.empty() ? std::string() : ":" + number;
}

}  // namespace qc::testing
