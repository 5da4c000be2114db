// Starts a window program, polls the X screen until its window shows content, keeps watching for a
// settle period, then sums the proportional memory (PSS) of the program's whole process tree and ends it.
// Usage: qc_bench_first_frame [--settle-ms N] [--timeout-ms N] [--threshold F] [--dump out.ppm] -- program [args...]
// Prints one line: first_frame_ms=... mapped_ms=... pss_kib=... rss_kib=... procs=name:pss_kib,...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Given to posix_spawnp so the program inherits this process's environment, including the display
// to use.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Returning 0 keeps Xlib's default handler from ending the process when a queried window is
// already gone.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }  // windows vanish between calls

// Lists top-level children of the root window that are viewable and at least 100x100 pixels, which
// leaves out small helper windows. Comparing with the set taken before the spawn shows which
// windows are new.
std::set<Window> viewable_windows(Display* display) {
  std::set<Window> found;
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // An empty set when the tree cannot be queried.
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.width >= 100 && attributes.height >= 100) {
      found.insert(children[i]);
    }
  }
  if (children) XFree(children);
  return found;
}

struct Frame {
  bool has_content = false;
};

// A binary PPM of the frame, to see what counted as the first one.
void write_ppm(XImage* image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  // P6 header, then three bytes per pixel. The shifts take red from bits 16-23, green from 8-15
  // and blue from 0-7.
  out << "P6\n" << image->width << " " << image->height << "\n255\n";
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xff), static_cast<char>((pixel >> 8) & 0xff),
                           static_cast<char>(pixel & 0xff)};
      out.write(rgb, 3);
    }
  }
}

// Content: more than `threshold` of the pixels differ from the window's most common colour. A web
// view that has painted nothing yet is one flat colour.
Frame look_at(Display* display, Window window, double threshold, const std::string& dump_path) {
  Frame frame;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return frame;
  // Copies the whole window's pixels from the X server; null on failure, which counts as no
  // content.
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return frame;
  std::map<unsigned long, int> sample;
  // The most common colour is estimated from every 16th pixel in each direction, then differences
  // are counted over all pixels. An 800x600 window gives 50x38 = 1900 samples.
  for (int y = 0; y < image->height; y += 16) {
    for (int x = 0; x < image->width; x += 16) ++sample[XGetPixel(image, x, y)];
  }
  unsigned long dominant = 0;
  int best = -1;
  for (const auto& [pixel, count] : sample) {
    // Strictly greater, so on a tie the lowest pixel value, visited first in the map, stays
    // dominant.
    if (count > best) best = count, dominant = pixel;
  }
  std::uint64_t differing = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) differing += XGetPixel(image, x, y) != dominant;
  }
  const double total = static_cast<double>(image->width) * image->height;
  // With the default threshold 0.002, an 800x600 window (480000 pixels) needs more than 960
  // differing pixels.
  frame.has_content = static_cast<double>(differing) > threshold * total;
  if (frame.has_content && !dump_path.empty()) write_ppm(image, dump_path);
  XDestroyImage(image);
  return frame;
}

// Maps each running pid to its parent pid from /proc/<pid>/stat. Entries of /proc whose names are
// not all digits are skipped.
std::map<pid_t, pid_t> parent_of_each_process() {
  std::map<pid_t, pid_t> parents;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    std::getline(in, line);
    // The name in parentheses may hold blanks; the fields after the last ')' are fixed.
    const auto close = line.rfind(')');
    // A process that ended between listing and reading gives an empty line and is skipped here.
    if (close == std::string::npos) continue;
    // close + 2 skips ") ", leaving the state letter and then the parent pid.
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parents[std::stoi(name)] = parent;
  }
  return parents;
}

// Breadth-first: each pid in the list is matched against every parent, so children, grandchildren
// and deeper descendants join after the root.
std::vector<pid_t> process_tree(pid_t root) {
  const auto parents = parent_of_each_process();
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parents) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

// "Pss:" and "Rss:" of /proc/<pid>/smaps_rollup, in KiB.
std::pair<long, long> pss_and_rss_kib(pid_t pid) {
  // If the file cannot be read, for example because the process is gone, both values stay 0.
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value = 0, pss = 0, rss = 0;
  std::string unit;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    // Lines that do not start with a key and a number are skipped.
    if (!(fields >> key >> value)) continue;
    if (key == "Pss:") pss = value;
    if (key == "Rss:") rss = value;
  }
  return {pss, rss};
}

std::string command_name(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Signal 0 only tests whether the pid exists and may be signalled.
bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
  int settle_ms = 2000;
  int timeout_ms = 20000;
  // The share of pixels that must differ: 0.002 is 0.2 %.
  double threshold = 0.002;
  std::string dump_path;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string option = argv[first];
    if (option == "--") {
      ++first;
      break;
    }
    // Every option needs a value after it; when it is missing the exit code is 2.
    if (first + 1 >= argc) return 2;
    if (option == "--settle-ms") settle_ms = std::atoi(argv[++first]);
    else if (option == "--timeout-ms") timeout_ms = std::atoi(argv[++first]);
    else if (option == "--threshold") threshold = std::atof(argv[++first]);
    else if (option == "--dump") dump_path = argv[++first];
    else return 2;
  }
  // The program must follow "--": a word that is not an option already exits with 2 in the loop,
  // and nothing after "--" ends here.
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [--settle-ms N] [--timeout-ms N] -- program [arguments...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  // Installed before the first query, since windows can vanish at any time.
  XSetErrorHandler(ignore_x_error);
  // Taken before the spawn, so a window already on screen is never taken for the program's.
  const std::set<Window> before = viewable_windows(display);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // setpgroup 0 gives the program a new process group whose id is its own pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t child = 0;
  // The clock starts just before the spawn, so mapped_ms and first_frame_ms include the program's
  // start-up.
  const auto start = Clock::now();
  if (const int error = posix_spawnp(&child, argv[first], nullptr, &attributes, argv + first, environ); error) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[first], std::strerror(error));
    return 1;
  }

  double mapped_ms = -1, first_frame_ms = -1;
  Window window = 0;
  // Bounded: ends at the time-out, or a settle period after the first frame.
  while (ms_since(start) < timeout_ms) {
    // After the first frame the loop runs settle_ms more, so memory is read later than the first
    // paint.
    if (first_frame_ms >= 0 && ms_since(start) > first_frame_ms + settle_ms) break;
    // The child is reaped here if it has ended; ending before content shows is a failure with code
    // 1.
    if (int status = 0; ::waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "the program ended before its first frame\n");
      return 1;
    }
    if (!window) {
      for (Window candidate : viewable_windows(display)) {
        // If several new windows appear, the last in the set's order is taken.
        if (!before.count(candidate)) window = candidate;
      }
      // mapped_ms is when a new window first became viewable, which can come before it shows
      // content.
      if (window) mapped_ms = ms_since(start);
    }
    if (window && first_frame_ms < 0) {
      if (look_at(display, window, threshold, dump_path).has_content) first_frame_ms = ms_since(start);
    }
    // The 10 ms pause limits how finely the times are measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Read while the program still runs, so processes it started are summed with it.
  const std::vector<pid_t> tree = process_tree(child);
  long pss_kib = 0, rss_kib = 0;
  std::string procs;
  for (pid_t pid : tree) {
    const auto [pss, rss] = pss_and_rss_kib(pid);
    pss_kib += pss;
    rss_kib += rss;
    if (!procs.empty()) procs += ',';
    procs += command_name(pid);
    procs += ':';
    procs += std::to_string(pss);
  }
  // SIGTERM goes to every process in the tree; after the main child is reaped, the others get up
  // to 300 x 10 ms = 3 s before SIGKILL.
  for (pid_t pid : tree) ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int i = 0; i < 300; ++i) {
    bool any = false;
    for (pid_t pid : tree) any = any || (pid != child && alive(pid));
    if (!any) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (pid_t pid : tree) {
    if (pid != child && alive(pid)) ::kill(pid, SIGKILL);
  }
  XCloseDisplay(display);

  // A time that never happened prints as -1, and a missing first frame makes the exit code 1.
  std::printf("first_frame_ms=%.0f mapped_ms=%.0f pss_kib=%ld rss_kib=%ld procs=%s\n", first_frame_ms, mapped_ms,
              pss_kib, rss_kib, procs.c_str());
  return first_frame_ms >= 0 ? 0 : 1;
}
