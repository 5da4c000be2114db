// The program's end and process ids that come round again. Each case runs the program as the second
// process of a pid namespace of its own, whose first process plays the rest of the machine: it reaps
// orphans, and, steering the id handed out next through ns_last_pid, makes a stranger take the id of
// a script's process group the moment that id is free, as a daemon's double fork would. Whatever the
// program's end signals must spare the stranger.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process_runner.h"
#include "support/missing_here.h"
#include "support/process_watch.h"

// The program's every waitpid comes through here (-Wl,--wrap=waitpid): once armed, the first that
// reaps a given process tells the namespace's first process which one, and returns only when told
// to, so that the moment between reaping an id and forgetting it lasts as long as the case needs.
extern "C" pid_t __real_waitpid(pid_t pid, int* status, int options);

namespace {
std::atomic<bool> g_hold_next_reap{false};
int g_reaped_fd = -1;  // written: the id just reaped
int g_resume_fd = -1;  // read: one byte once the case is done with the moment
}  // namespace

extern "C" pid_t __wrap_waitpid(pid_t pid, int* status, int options) {
  const pid_t reaped = __real_waitpid(pid, status, options);
  if (reaped > 0 && pid > 0 && g_hold_next_reap.exchange(false)) {
    const std::string line = std::to_string(reaped) + "\n";
    (void)!::write(g_reaped_fd, line.data(), line.size());
    char byte = 0;
    while (::read(g_resume_fd, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  return reaped;
}

namespace qc {
namespace {

using testing::read_text;
using testing::within_seconds;

// Seen from the namespace's own /proc: gone, or a zombie (nothing of it runs).
bool is_gone(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] == 'Z';
}

bool has_pending(pid_t pid, int signal) {
  std::istringstream status(read_text("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

void reap_orphans() {
  while (__real_waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

void write_line(int fd, const std::string& text) {
  const std::string line = text + "\n";
  (void)!::write(fd, line.data(), line.size());
}

// One line from `fd`, or "" once it is closed.
std::string read_line(int fd) {
  std::string line;
  char byte = 0;
  while (::read(fd, &byte, 1) == 1 && byte != '\n') line += byte;
  return line;
}

struct Stranger {
  pid_t first = 0;   // the process that took the id; ended at once, as a daemon's first child does
  pid_t member = 0;  // runs on in the group `first` made
};

// The next process takes `id` if it is free. It makes a session, and so a group, of its own, leaves a
// member in it and ends, and is reaped here: nothing but the group then holds the id.
Stranger start_stranger(pid_t id) {
  std::ofstream("/proc/sys/kernel/ns_last_pid") << id - 1;
  int ids[2];
  if (::pipe2(ids, O_CLOEXEC) != 0) return {};
  const pid_t first = ::fork();
  if (first == 0) {
    ::setsid();
    const pid_t member = ::fork();
    if (member == 0) {
      for (;;) ::pause();
    }
    write_line(ids[1], std::to_string(member));
    ::_exit(0);
  }
  ::close(ids[1]);
  Stranger stranger{first, std::atoi(read_line(ids[0]).c_str())};
  ::close(ids[0]);
  __real_waitpid(first, nullptr, 0);
  return stranger;
}

// "alive", or how the member ended; reaped here, its parent having ended.
std::string fate_of(pid_t member) {
  int status = 0;
  const pid_t reaped = __real_waitpid(member, &status, WNOHANG);
  if (reaped == 0) return "alive";
  if (reaped < 0) return "not found";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "exited with " + std::to_string(WEXITSTATUS(status));
}

// Runs `program` as process 2 and `world` as process 1 of a new pid namespace, with a /proc of its
// own; gives what `world` wrote to its descriptor, or why the namespace could not be made.
std::string in_pid_namespace(const std::function<void()>& program,
                             const std::function<void(pid_t program, int report)>& world) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t outer = ::fork();
  if (outer == 0) {
    ::close(report[0]);
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
      write_line(report[1], std::string("cannot make a pid namespace: ") + std::strerror(errno));
      ::_exit(1);
    }
    const pid_t first = ::fork();
    if (first == 0) {
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
        write_line(report[1], std::string("cannot mount the namespace's /proc: ") + std::strerror(errno));
        ::_exit(1);
      }
      const pid_t second = ::fork();
      if (second == 0) {
        ::close(report[1]);
        program();
        ::_exit(0);
      }
      // A write to a pipe whose reader has gone fails rather than ends this process.
      ::signal(SIGPIPE, SIG_IGN);
      world(second, report[1]);
      // The namespace's first process ending takes every process of the namespace along.
      ::_exit(0);
    }
    // Only the namespace's processes may hold the case's pipes: a reader waits for them alone.
    ::close_range(3, ~0U, 0);
    __real_waitpid(first, nullptr, 0);
    ::_exit(0);
  }
  ::close(report[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  ::close(report[0]);
  __real_waitpid(outer, nullptr, 0);
  return said;
}

bool namespace_unavailable(const std::string& said) {
  return said.rfind("cannot make a pid namespace", 0) == 0 || said.rfind("cannot mount", 0) == 0;
}

// Prints the script's process group and the id of a sleep it leaves running in it.
constexpr const char* kLeavesASleep =
    "sleep 100000 >/dev/null 2>&1 & echo \"$(cut -d' ' -f5 /proc/$$/stat) $!\"";

struct GroupAndChild {
  pid_t group = 0;
  pid_t child = 0;
};

GroupAndChild run_leaving_a_sleep() {
  auto run = system_process_runner().run_captured("bash", {"-c", kLeavesASleep}, {});
  GroupAndChild read;
  if (run) std::istringstream(run->standard_output) >> read.group >> read.child;
  return read;
}

TEST(PidReuse, TheProgramsEndSparesAStrangerThatTookTheIdOfAScriptsGroupOnceItEmptied) {
  const struct {
    const char* name;
    bool later_check;
    char end;  // 't': SIGTERM, 'x': exit
  } cases[] = {
      {"SIGTERM", false, 't'},
      {"SIGTERM after a later check", true, 't'},
      {"exit after a later check", true, 'x'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int commands[2];
    int replies[2];
    ASSERT_EQ(::pipe2(commands, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(replies, O_CLOEXEC), 0);
    const std::string said = in_pid_namespace(
        [&] {
          ::close(commands[1]);
          ::close(replies[0]);
          // The group whose id the stranger goes for, and a script whose child must end with the program.
          const GroupAndChild emptied = run_leaving_a_sleep();
          const GroupAndChild running = run_leaving_a_sleep();
          write_line(replies[1], std::to_string(emptied.group) + " " + std::to_string(emptied.child) + " " +
                                     std::to_string(running.child));
          for (char command = 0; ::read(commands[0], &command, 1) == 1;) {
            if (command == 'c') {
              (void)system_process_runner().run_captured("true", {}, {});
              write_line(replies[1], "checked");
            } else if (command == 't') {
              ::kill(::getpid(), SIGTERM);
              for (;;) ::pause();
            } else {
              std::exit(0);
            }
          }
        },
        [&](pid_t program, int report) {
          ::close(commands[0]);
          ::close(replies[1]);
          std::istringstream ids(read_line(replies[0]));
          pid_t group = 0, sleep = 0, running_child = 0;
          if (!(ids >> group >> sleep >> running_child) || running_child <= 0) {
            write_line(report, "the scripts did not run");
            return;
          }
          // The group empties: nothing of the script runs any more, and no zombie of it is left here
          // to hold the group's id.
          ::kill(sleep, SIGKILL);
          within_seconds(10, [&] {
            reap_orphans();
            return is_gone(sleep) && is_gone(group);
          });
          const Stranger stranger = start_stranger(group);
          if (c.later_check) {
            (void)!::write(commands[1], "c", 1);
            read_line(replies[0]);
          }
          (void)!::write(commands[1], &c.end, 1);
          __real_waitpid(program, nullptr, 0);
          // Sent the same signal at the same time as the stranger would be, were it hit.
          const bool child_ended = within_seconds(10, [&] { return is_gone(running_child); });
          write_line(report,
                     "stranger took the group's id: " + std::string(stranger.first == group ? "yes" : "no") +
                         "; its member: " + fate_of(stranger.member) +
                         "; the running script's child ended: " + (child_ended ? "yes" : "no"));
        });
    ::close(commands[0]);
    ::close(commands[1]);
    ::close(replies[0]);
    ::close(replies[1]);
    if (namespace_unavailable(said)) {
      QC_MISSING_HERE(said);
    }
    EXPECT_NE(said.find("its member: alive;"), std::string::npos) << said;
    EXPECT_NE(said.find("the running script's child ended: yes"), std::string::npos) << said;
  }
}

TEST(PidReuse, AnEndingThatBeginsWhileAScriptsGroupIdIsBeingFreedSparesTheIdsNextOwner) {
  int reaped[2];
  int resume[2];
  ASSERT_EQ(::pipe2(reaped, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(resume, O_CLOEXEC), 0);
  const std::string said = in_pid_namespace(
      [&] {
        ::close(reaped[0]);
        ::close(resume[1]);
        g_reaped_fd = reaped[1];
        g_resume_fd = resume[0];
        g_hold_next_reap = true;
        // Until the program has reaped what held the script's group id: at once, or at a later start.
        for (int starts = 0; starts < 100 && g_hold_next_reap; ++starts) {
          (void)system_process_runner().run_captured("true", {}, {});
        }
        std::exit(g_hold_next_reap ? 3 : 0);
      },
      [&](pid_t program, int report) {
        ::close(reaped[1]);
        ::close(resume[0]);
        const pid_t id = std::atoi(read_line(reaped[0]).c_str());
        if (id <= 0) {
          write_line(report, "the program reaped nothing");
          return;
        }
        // The id is free now, and the program has not yet forgotten it.
        const Stranger stranger = start_stranger(id);
        ::kill(program, SIGTERM);
        // Until the ending has run, or waits for the moment to pass.
        bool ended = false;
        within_seconds(10, [&] {
          ended = __real_waitpid(program, nullptr, WNOHANG) == program;
          return ended || has_pending(program, SIGTERM);
        });
        (void)!::write(resume[1], "r", 1);
        if (!ended) __real_waitpid(program, nullptr, 0);
        write_line(report, "stranger took the id: " + std::string(stranger.first == id ? "yes" : "no") +
                               "; its member: " + fate_of(stranger.member) + ";");
      });
  for (int fd : {reaped[0], reaped[1], resume[0], resume[1]}) ::close(fd);
  if (namespace_unavailable(said)) {
    QC_MISSING_HERE(said);
  }
  EXPECT_NE(said.find("stranger took the id: yes"), std::string::npos) << said;
  EXPECT_NE(said.find("its member: alive;"), std::string::npos) << said;
}

}  // namespace
}  // namespace qc
