// Shows one window under GTK's main loop, reads the screen from other threads the way checks do, prints
// "<width> x <height>" once per read and quits. `qc_screen_probe [options] [reads]`: that many reads at
// once, each from a thread of its own (default 1). First, in the order given:
//   --run COMMAND         runs `sh -c COMMAND` beside the main loop;
//   --monitors N          waits until GDK has N monitors;
//   --on-monitor N        waits until GDK has the window on its monitor N.
// Then the reads, begun as the other options say:
//   --no-free-descriptors every descriptor the process may still open is taken before the reads and
//                         given back after them;
//   --held COMMAND        runs COMMAND on the main thread and begins the reads there, so GDK hears of
//                         what COMMAND changed only after the reads have begun;
//   --put-event           begins the reads in a G_PRIORITY_HIGH source that queues a GDK event;
//   --during COMMAND      reads one after another, from one thread, until COMMAND has ended;
//   --main-thread         after the reads, three more on the main thread in a G_PRIORITY_HIGH source.
// Exit code 2 when the window is never mapped, 3 when the reads have not ended within 30 seconds.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_facts.h"

namespace {

struct Step {
  enum { kRun, kMonitors, kOnMonitor } kind;
  std::string command;
  int number = 0;
};

std::size_t read_count = 1;
std::vector<Step> steps;
std::size_t next_step = 0;  // main thread only
bool no_free_descriptors = false;
std::string held_command;
bool put_event = false;
std::string during_command;
bool main_thread_read = false;

GtkWidget* window = nullptr;
guint never_mapped_source = 0;
std::vector<int> taken_descriptors;  // main thread only
std::atomic<bool> reads_done = false;
std::atomic<bool> all_read = false;  // the read on the main thread too

void print(const qc::ScreenSize& size) {
  std::printf("%llu x %llu\n", static_cast<unsigned long long>(size.width),
              static_cast<unsigned long long>(size.height));
}

// A low limit first, so that a machine allowing a million descriptors is not made to open them all.
std::vector<int> take_every_free_descriptor() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur > 256) {
    limit.rlim_cur = 256;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  if (errno != EMFILE) std::fprintf(stderr, "cannot use up the descriptors: %s\n", std::strerror(errno));
  return taken;
}

// GTK needs a descriptor for each new frame's shared-memory buffer, and without one its connection
// breaks. Ready at the reads' own priority, this source keeps GTK's drawing, of a lower one, waiting
// until the reads are done, and only then gives the descriptors back.
gboolean hold_descriptors(gpointer) {
  if (!reads_done) return G_SOURCE_CONTINUE;
  for (int fd : taken_descriptors) ::close(fd);
  taken_descriptors.clear();
  return G_SOURCE_REMOVE;
}

gboolean quit(gpointer) {
  all_read = true;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A few, since now and then GDK has no read begun when the source comes.
gboolean read_on_main_thread(gpointer) {
  static int reads = 0;
  print(qc::platform_system_facts().primary_screen_size());
  std::fflush(stdout);
  if (++reads < 3) return G_SOURCE_CONTINUE;
  g_idle_add(&quit, nullptr);
  return G_SOURCE_REMOVE;
}

void reads_ended() {
  reads_done = true;
  std::fflush(stdout);
  // Later, once the loop waits with GDK's read begun.
  if (main_thread_read) {
    g_timeout_add_full(G_PRIORITY_HIGH, 300, &read_on_main_thread, nullptr, nullptr);
  } else {
    g_idle_add(&quit, nullptr);
  }
}

void read_at_once(std::size_t count) {
  std::vector<qc::ScreenSize> sizes(count);
  std::latch start(static_cast<std::ptrdiff_t>(count));
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < count; ++i) {
    readers.emplace_back([&, i] {
      start.arrive_and_wait();
      sizes[i] = qc::platform_system_facts().primary_screen_size();
    });
  }
  for (std::thread& reader : readers) reader.join();
  for (const qc::ScreenSize& size : sizes) print(size);
  reads_ended();
}

void read_while_running(std::string command) {
  std::atomic<bool> ended = false;
  std::thread runner([&] {
    if (!run(command)) std::fprintf(stderr, "the command failed: %s\n", command.c_str());
    ended = true;
  });
  do {
    print(qc::platform_system_facts().primary_screen_size());
  } while (!ended);
  runner.join();
  reads_ended();
}

// Long enough for the readers to have posted their requests before this thread returns to the loop.
void start_reads_and_hold() {
  std::thread(&read_at_once, read_count).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

gboolean held(gpointer) {
  if (!run(held_command)) std::fprintf(stderr, "the command failed: %s\n", held_command.c_str());
  start_reads_and_hold();
  return G_SOURCE_REMOVE;
}

gboolean queue_event_and_read(gpointer) {
  GdkEvent* event = gdk_event_new(GDK_NOTHING);
  gdk_display_put_event(gdk_display_get_default(), event);
  gdk_event_free(event);
  start_reads_and_hold();
  return G_SOURCE_REMOVE;
}

void read() {
  if (no_free_descriptors) {
    taken_descriptors = take_every_free_descriptor();
    g_idle_add_full(G_PRIORITY_DEFAULT, &hold_descriptors, nullptr, nullptr);
  }
  if (!held_command.empty()) {
    g_timeout_add_full(G_PRIORITY_HIGH, 10, &held, nullptr, nullptr);
  } else if (put_event) {
    g_timeout_add_full(G_PRIORITY_HIGH, 10, &queue_event_and_read, nullptr, nullptr);
  } else if (!during_command.empty()) {
    std::thread(&read_while_running, during_command).detach();
  } else {
    std::thread(&read_at_once, read_count).detach();
  }
}

gboolean take_next_step(gpointer);

bool window_is_on_monitor(int number) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* wanted = gdk_display_get_monitor(display, number);
  return wanted != nullptr &&
         gdk_display_get_monitor_at_window(display, gtk_widget_get_window(window)) == wanted;
}

gboolean wait_for_step(gpointer data) {
  const Step& step = *static_cast<const Step*>(data);
  const bool reached = step.kind == Step::kMonitors
                           ? gdk_display_get_n_monitors(gdk_display_get_default()) == step.number
                           : window_is_on_monitor(step.number);
  if (!reached) return G_SOURCE_CONTINUE;
  g_idle_add(&take_next_step, nullptr);
  return G_SOURCE_REMOVE;
}

gboolean take_next_step(gpointer) {
  if (next_step == steps.size()) {
    read();
    return G_SOURCE_REMOVE;
  }
  const Step& step = steps[next_step++];
  if (step.kind == Step::kRun) {
    std::thread([command = step.command] {
      if (!run(command)) std::fprintf(stderr, "the command failed: %s\n", command.c_str());
      g_idle_add(&take_next_step, nullptr);
    }).detach();
  } else {
    g_timeout_add(10, &wait_for_step, const_cast<Step*>(&step));
  }
  return G_SOURCE_REMOVE;
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  g_source_remove(never_mapped_source);
  take_next_step(nullptr);
  return FALSE;
}

gboolean never_mapped(gpointer) {
  std::fputs("the window was never mapped\n", stderr);
  std::exit(2);
}

// A read that hangs the main loop must fail the test, not hold it up for ever.
void watch_the_reads() {
  for (int i = 0; i < 300 && !all_read; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (all_read) return;
  std::fputs("the reads did not end within 30 seconds\n", stderr);
  std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("cannot open the display\n", stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    if (option == "--no-free-descriptors") {
      no_free_descriptors = true;
    } else if (option == "--put-event") {
      put_event = true;
    } else if (option == "--main-thread") {
      main_thread_read = true;
    } else if (option == "--run" && has_value) {
      steps.push_back({Step::kRun, argv[++i]});
    } else if (option == "--monitors" && has_value) {
      steps.push_back({Step::kMonitors, "", std::atoi(argv[++i])});
    } else if (option == "--on-monitor" && has_value) {
      steps.push_back({Step::kOnMonitor, "", std::atoi(argv[++i])});
    } else if (option == "--held" && has_value) {
      held_command = argv[++i];
    } else if (option == "--during" && has_value) {
      during_command = argv[++i];
    } else {
      read_count = std::strtoul(argv[i], nullptr, 10);
    }
  }
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  never_mapped_source = g_timeout_add_seconds(20, &never_mapped, nullptr);
  std::thread(&watch_the_reads).detach();
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
