// One check's reading of processors and memory: taken, then at once refreshed on the same snapshot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_facts.h"

namespace qc {

struct ProcessorEntry {
  std::string name;  // "CPU 1", "CPU 2", ...
  std::string vendor_id;
  std::string brand;
  std::uint64_t frequency_mhz = 0;
  float usage_percent = 0.0f;
};

struct MemoryFigures {
  std::uint64_t total_memory = 0;  // bytes
  std::uint64_t used_memory = 0;   // bytes, total minus available
};

class SystemSnapshot {
 public:
  // Usage is measured between the two back-to-back samples of the creation and the refresh, with no
  // wait between them: it describes the scan's own moment, not the machine's load over time.
  static SystemSnapshot take(SystemFacts& facts);

  const std::vector<ProcessorEntry>& processors() const { return processors_; }
  MemoryFigures memory_figures() const;

 private:
  explicit SystemSnapshot(SystemFacts& facts) : facts_(&facts) {}
  void read_memory();
  void read_processors();

  SystemFacts* facts_;
  std::vector<ProcessorEntry> processors_;
  std::unique_ptr<IdleCounters> idle_counters_;
  MemoryStatus memory_;
};

// 100 minus the idle share; 100 when the counter gives no value, 0 when there is no counter.
float usage_from_idle(const IdleReading& reading);

}  // namespace qc
