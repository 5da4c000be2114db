/*
 * Parses /proc/stat into per-processor tick sums and turns two samples into an idle share.
 * ProcStatCounters keeps the last two parses: each collect() moves current to previous before
 * reading again, and idle() compares one processor across the two.
 */
#include "platform/linux/proc_stat.h"

#include <algorithm>
#include <charconv>

#include "platform/linux/text_file.h"

namespace qc {

namespace {

// Needs a digit right after "cpu", which skips the machine's total line.
bool is_processor_line(std::string_view line) {
  return line.size() > 3 && line.substr(0, 3) == "cpu" && line[3] >= '0' && line[3] <= '9';
}

ProcessorTimes parse_times(std::string_view fields) {
  // user nice system idle iowait irq softirq steal guest guest_nice
  std::uint64_t values[10] = {};
  std::size_t count = 0;
  const char* position = fields.data();
  const char* end = fields.data() + fields.size();
  // Stops after ten numbers or at the first non-number; missing columns stay 0.
  while (count < 10) {
    while (position < end && *position == ' ') ++position;
    auto [next, ec] = std::from_chars(position, end, values[count]);
    if (ec != std::errc{}) break;
    position = next;
    ++count;
  }
  ProcessorTimes times;
  times.idle_ticks = values[3] + values[4];
  // Sums the first eight columns, leaving out guest and guest_nice; for cpu0 in the header, total
  // is 15365599 and idle 13343292 + 6130 = 13349422.
  for (std::size_t i = 0; i < 8; ++i) times.total_ticks += values[i];
  return times;
}

class ProcStatCounters : public IdleCounters {
 public:
  void collect() override {
    auto text = read_text_file("/proc/stat");
    previous_ = std::move(current_);
    // A failed read leaves current_ empty, so idle() has no value until two good reads follow in a
    // row.
    current_ = text ? parse_proc_stat(*text) : std::vector<ProcessorTimes>{};
    ++samples_;
  }

  IdleReading idle(std::size_t processor) const override {
    if (samples_ < 2 || processor >= previous_.size() || processor >= current_.size()) return {};
    return idle_between(previous_[processor], current_[processor]);
  }

 private:
  std::vector<ProcessorTimes> previous_;
  std::vector<ProcessorTimes> current_;
  unsigned samples_ = 0;
};

}  // namespace

std::vector<ProcessorTimes> parse_proc_stat(std::string_view text) {
  std::vector<ProcessorTimes> processors;
  for (const std::string_view line : text_lines(text)) {
    if (!is_processor_line(line)) continue;
    std::size_t fields = line.find(' ');
    if (fields == std::string_view::npos) continue;
    processors.push_back(parse_times(line.substr(fields)));
  }
  return processors;
}

IdleReading idle_between(const ProcessorTimes& earlier, const ProcessorTimes& later) {
  // Equal totals are refused too, as they would divide by zero.
  if (later.total_ticks <= earlier.total_ticks || later.idle_ticks < earlier.idle_ticks) return {};
  double total = static_cast<double>(later.total_ticks - earlier.total_ticks);
  double idle = static_cast<double>(later.idle_ticks - earlier.idle_ticks);
  // Single states may step back (iowait does), so the share is kept within 0..100.
  return {IdleReading::Kind::value, std::clamp(idle / total * 100.0, 0.0, 100.0)};
}

std::unique_ptr<IdleCounters> make_proc_stat_counters() { return std::make_unique<ProcStatCounters>(); }

}  // namespace qc
