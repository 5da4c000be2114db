// Shows one window under GTK's main loop, reads the screen from another thread the way a check does,
// prints "<width> x <height>" and quits. Exit code 2 when the window is never mapped.
#include <gtk/gtk.h>

#include <cstdio>
#include <thread>

#include "platform/system_facts.h"

namespace {

gboolean quit(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  std::thread([] {
    const qc::ScreenSize size = qc::platform_system_facts().primary_screen_size();
    std::printf("%llu x %llu\n", static_cast<unsigned long long>(size.width),
                static_cast<unsigned long long>(size.height));
    std::fflush(stdout);
    g_idle_add(&quit, nullptr);
  }).detach();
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
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_timeout_add_seconds(20, &never_mapped, nullptr);
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
