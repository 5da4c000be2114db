// Shows one window under GTK's main loop, reads the screen from other threads the way checks do, prints
// "<width> x <height>" once per read and quits. `qc_screen_probe [--no-free-descriptors] [reads]`: that
// many reads at once, each from a thread of its own (default 1); with the option, every descriptor the
// process may still open is taken once GTK has connected, before the reads, and given back after them.
// Exit code 2 when the window is never mapped.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "platform/system_facts.h"

namespace {

std::size_t read_count = 1;
bool no_free_descriptors = false;
guint never_mapped_source = 0;
std::vector<int> taken_descriptors;  // main thread only
std::atomic<bool> reads_done = false;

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
  gtk_main_quit();
  return G_SOURCE_REMOVE;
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
  reads_done = true;
  for (const qc::ScreenSize& size : sizes) {
    std::printf("%llu x %llu\n", static_cast<unsigned long long>(size.width),
                static_cast<unsigned long long>(size.height));
  }
  std::fflush(stdout);
  g_idle_add(&quit, nullptr);
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  g_source_remove(never_mapped_source);
  if (no_free_descriptors) {
    taken_descriptors = take_every_free_descriptor();
    g_idle_add_full(G_PRIORITY_DEFAULT, &hold_descriptors, nullptr, nullptr);
  }
  std::thread(&read_at_once, read_count).detach();
  return FALSE;
}

gboolean never_mapped(gpointer) {
  std::fputs("the window was never mapped\n", stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("cannot open the display\n", stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-free-descriptors") == 0) {
      no_free_descriptors = true;
    } else {
      read_count = std::strtoul(argv[i], nullptr, 10);
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  never_mapped_source = g_timeout_add_seconds(20, &never_mapped, nullptr);
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
