/*
 * Reads processor and memory figures through SystemFacts and keeps them for one check. take reads
 * memory and processors twice in a row. The first processor read builds the entries, opens the
 * idle counters and collects a first sample. The second read collects again, so usage covers the
 * interval between the two samples, and memory keeps the second reading.
 */
#include "check/system_snapshot.h"

#include <string>

#include "check/cpuid_text.h"

namespace qc {

float usage_from_idle(const IdleReading& reading) {
  switch (reading.kind) {
    case IdleReading::Kind::value:
      return 100.0f - static_cast<float>(reading.idle_percent);
    case IdleReading::Kind::no_value:
      return 100.0f;
    case IdleReading::Kind::no_counter:
      break;
  }
  return 0.0f;
}

SystemSnapshot SystemSnapshot::take(SystemFacts& facts) {
  SystemSnapshot snapshot(facts);
  snapshot.read_memory();
  snapshot.read_processors();
  snapshot.read_memory();
  snapshot.read_processors();
  return snapshot;
}

// With a total of 8 GiB and 9 GiB available, used comes out as 0 rather than a wrapped value.
MemoryFigures SystemSnapshot::memory_figures() const {
  // Saturating: an available figure above the total must not wrap around to exabytes.
  std::uint64_t used =
      memory_.total_bytes > memory_.available_bytes ? memory_.total_bytes - memory_.available_bytes : 0;
  return {memory_.total_bytes, used};
}

void SystemSnapshot::read_memory() {
  auto status = facts_->memory_status();
  // A failed read replaces the earlier figures with a default MemoryStatus instead of keeping
  // them.
  memory_ = status ? *status : MemoryStatus{};
}

void SystemSnapshot::read_processors() {
  if (processors_.empty()) {
    std::size_t count = facts_->logical_processor_count();
    std::string brand = processor_brand(*facts_);
    std::string vendor = processor_vendor(*facts_);
    for (std::size_t i = 0; i < count; ++i) {
      processors_.push_back({"CPU " + std::to_string(i + 1), vendor, brand, 0, 0.0f});
    }
  }
  if (!idle_counters_) {
    auto opened = facts_->open_idle_counters(processors_.size());
    // A failed open leaves idle_counters_ null, so the next read_processors tries again.
    if (opened) idle_counters_ = std::move(opened).value();
  }
  // Without the counter query nothing is sampled: usage and frequency stay 0.
  if (!idle_counters_) return;
  idle_counters_->collect();
  auto frequencies = facts_->processor_frequencies_mhz(processors_.size());
  for (std::size_t i = 0; i < processors_.size(); ++i) {
    processors_[i].usage_percent = usage_from_idle(idle_counters_->idle(i));
    processors_[i].frequency_mhz = frequencies && i < frequencies->size() ? (*frequencies)[i] : 0;
  }
}

}  // namespace qc
