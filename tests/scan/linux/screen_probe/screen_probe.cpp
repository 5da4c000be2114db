// Shows one window under GTK's main loop, reads the screen from other threads the way checks do, prints
// "<width> x <height>" once per read and quits. `qc_screen_probe [reads]`: that many reads at once, each
// from a thread of its own (default 1). Exit code 2 when the window is never mapped.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "platform/system_facts.h"

namespace {

std::size_t read_count = 1;
guint never_mapped_source = 0;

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
  for (const qc::ScreenSize& size : sizes) {
    std::printf("%llu x %llu\n", static_cast<unsigned long long>(size.width),
                static_cast<unsigned long long>(size.height));
  }
  std::fflush(stdout);
  g_idle_add(&quit, nullptr);
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  g_source_remove(never_mapped_source);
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
  if (argc > 1) read_count = std::strtoul(argv[1], nullptr, 10);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  never_mapped_source = g_timeout_add_seconds(20, &never_mapped, nullptr);
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
