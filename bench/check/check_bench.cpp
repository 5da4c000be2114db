// Whole checks with this machine's services and no scripts; the `powershell` beside this executable
// answers the exam-browser probe. Child processes are timed apart, so what the check itself costs shows.
// Usage: qc_bench_check [runs]   Prints one line per run: total_ms=... children_ms=... children=... own_ms=...
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "check/get_system_info.h"
#include "platform/os_name.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds between two steady-clock points as a double, so fractions survive: points 1.5 ms
// apart give 1.5.
double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Wraps another runner: each call is forwarded unchanged and its duration is added to total_ms, so
// captured and inherited children are both counted. It holds a reference, so the wrapped runner
// must outlive it.
class TimedProcessRunner final : public qc::ProcessRunner {
 public:
  explicit TimedProcessRunner(qc::ProcessRunner& inner) : inner_(inner) {}

  qc::Result<qc::CapturedProcess> run_captured(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               qc::ProcessOptions options) override {
    const auto start = Clock::now();
    auto result = inner_.run_captured(program, arguments, options);
    // Timed after the call returns, whether it succeeded or failed, so failed launches count too.
    add(start);
    return result;
  }

  qc::Result<int> run_inherited(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments) override {
    const auto start = Clock::now();
    auto result = inner_.run_inherited(program, arguments);
    add(start);
    return result;
  }

  // Called before each run, so the printed figures are per run and not cumulative.
  void reset() { total_ms = 0, count = 0; }
  double total_ms = 0;
  int count = 0;

 private:
  void add(Clock::time_point start) {
    total_ms += ms_between(start, Clock::now());
    ++count;
  }
  qc::ProcessRunner& inner_;
};

// Sink that only counts lines and drops their text, so writing output adds nothing to total_ms.
class CountingEmitter final : public qc::EventEmitter {
 public:
  void emit(std::string_view, std::string) noexcept override { ++lines; }
  int lines = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // Defaults to 20 runs. atoi gives 0 for text that is not a number, and then no run happens and
  // the exit code is 0.
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  TimedProcessRunner processes(qc::system_process_runner());
  qc::StepServices steps = qc::system_step_services();
  // These are the system's own services except the process runner, which is the timing wrapper;
  // folders, http and files come from the system step services.
  const qc::CheckServices services{qc::platform_system_facts(),
                                   qc::StepServices{processes, steps.folders, steps.http, steps.files},
                                   qc::configured_setup_source(), qc::kPlatformScriptField, qc::os_name()};
  // Capped at 1000 runs whatever the argument says.
  for (int run = 0; run < runs && run < 1000; ++run) {
    CountingEmitter app;
    processes.reset();
    const auto start = Clock::now();
    const qc::SystemInfo info = qc::get_system_info(app, std::nullopt, services);
    const double total_ms = ms_between(start, Clock::now());
    // Any other version, or none, means the probe beside the executable did not answer, so the
    // timings would not be comparable and the bench exits with 1.
    if (!info.seb_version || *info.seb_version != "3.9.0.787") {
      std::fprintf(stderr, "the fake probe was not found beside the executable\n");
      return 1;
    }
    // own_ms is the total minus time spent inside children: total 120.00 and children 95.00 print
    // own_ms=25.00.
    std::printf("total_ms=%.2f children_ms=%.2f children=%d own_ms=%.2f log_lines=%d\n", total_ms,
                processes.total_ms, processes.count, total_ms - processes.total_ms, app.lines);
  }
  return 0;
}
