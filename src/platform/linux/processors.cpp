/*
 * Answers Linux processor questions: the count and architecture from sysconf and uname, cpuid
 * through read_cpuid, and frequencies from cpufreq with /proc/cpuinfo as a fallback. Frequencies
 * are looked up by online processor number, since sysfs and cpuinfo name processors by number and
 * not by position. Idle counters come from the /proc/stat sampler once that file is readable.
 */
#include "platform/linux/processors.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "platform/linux/linux_system_facts.h"
#include "platform/linux/proc_stat.h"
#include "platform/linux/text_file.h"

namespace qc {

namespace {

// Strips blanks, tabs and line feeds at both ends; text made only of those gives an empty view.
std::string_view trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\n");
  return text.substr(first, last - first + 1);
}

// True only when the whole text is one decimal number: "" and "3x" fail.
bool parse_unsigned(std::string_view text, unsigned& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && ptr == text.data() + text.size();
}

}  // namespace

std::vector<unsigned> parse_cpu_list(std::string_view text) {
  std::vector<unsigned> numbers;
  text = trim(text);
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    std::size_t dash = item.find('-');
    unsigned first = 0;
    unsigned last = 0;
    if (dash == std::string_view::npos) {
      if (!parse_unsigned(item, first)) return {};
      last = first;
    } else if (!parse_unsigned(item.substr(0, dash), first) || !parse_unsigned(item.substr(dash + 1), last) ||
               last < first) {
      return {};
    }
    // Every number of a range is added, so "8-11" adds 8, 9, 10 and 11; a bad item or a reversed
    // range empties the whole result.
    for (unsigned number = first; number <= last; ++number) numbers.push_back(number);
  }
  return numbers;
}

std::vector<std::uint64_t> parse_cpuinfo_mhz(std::string_view text) {
  std::vector<std::uint64_t> mhz;
  std::size_t current = 0;
  bool in_block = false;
  for (const std::string_view line : text_lines(text)) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = trim(line.substr(0, colon));
    std::string_view value = trim(line.substr(colon + 1));
    unsigned number = 0;
    // A processor line opens a block and grows mhz to reach its number, with gaps filled by 0.
    if (key == "processor" && parse_unsigned(value, number)) {
      current = number;
      in_block = true;
      if (mhz.size() <= current) mhz.resize(current + 1, 0);
    } else if (key == "cpu MHz" && in_block) {
      double value_mhz = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), value_mhz);
      // Fractions are cut off, 2096.016 giving 2096; a negative or unreadable value leaves the 0.
      if (ec == std::errc{} && value_mhz >= 0) mhz[current] = static_cast<std::uint64_t>(value_mhz);
    }
  }
  return mhz;
}

namespace {

// The numbers of the online processors, which need not be 0..n-1 once one has been taken offline.
std::vector<unsigned> online_processor_numbers(std::size_t count) {
  std::vector<unsigned> numbers = parse_cpu_list(read_trimmed_line("/sys/devices/system/cpu/online"));
  // A missing list, or one whose size differs from count, falls back to 0..count-1, so numbers
  // always has count entries.
  if (numbers.size() != count) {
    numbers.clear();
    for (std::size_t i = 0; i < count; ++i) numbers.push_back(static_cast<unsigned>(i));
  }
  return numbers;
}

}  // namespace

std::size_t LinuxSystemFacts::logical_processor_count() {
  long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which is reported here as 0.
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::string LinuxSystemFacts::processor_architecture() {
  struct utsname names {};
  if (::uname(&names) != 0) return {};
  return names.machine;
}

std::optional<CpuidRegisters> LinuxSystemFacts::cpuid(std::uint32_t leaf) { return read_cpuid(leaf); }

Result<std::vector<std::uint64_t>> LinuxSystemFacts::processor_frequencies_mhz(std::size_t count) {
  std::vector<unsigned> numbers = online_processor_numbers(count);
  std::vector<std::uint64_t> cpuinfo_mhz;
  // /proc/cpuinfo is read at most once, and only when some processor has no cpufreq reading.
  bool cpuinfo_read = false;
  std::vector<std::uint64_t> frequencies(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(numbers[i]);
    std::string khz_text = read_trimmed_line(base + "/cpufreq/scaling_cur_freq");
    std::uint64_t khz = 0;
    auto [ptr, ec] = std::from_chars(khz_text.data(), khz_text.data() + khz_text.size(), khz);
    if (!khz_text.empty() && ec == std::errc{} && ptr == khz_text.data() + khz_text.size()) {
      // scaling_cur_freq is in kHz: 2096016 gives 2096.
      frequencies[i] = khz / 1000;
      continue;
    }
    // Virtual machines usually have no cpufreq; /proc/cpuinfo still says what the host reports.
    if (!cpuinfo_read) {
      auto text = read_text_file("/proc/cpuinfo");
      if (text) cpuinfo_mhz = parse_cpuinfo_mhz(*text);
      cpuinfo_read = true;
    }
    if (numbers[i] < cpuinfo_mhz.size()) frequencies[i] = cpuinfo_mhz[numbers[i]];
  }
  return frequencies;
}

Result<std::unique_ptr<IdleCounters>> LinuxSystemFacts::open_idle_counters(std::size_t) {
  // Checked here so that an unreadable /proc/stat is an error now, rather than a sampler that
  // never has a value.
  if (::access("/proc/stat", R_OK) != 0) return Error{"/proc/stat cannot be read"};
  return make_proc_stat_counters();
}

}  // namespace qc
