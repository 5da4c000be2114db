// Processor usage from PDH: "% Idle Time" of each processor, formatted between two collections.
#include <windows.h>

#include <pdh.h>

#include <string>

#include "platform/windows/system_facts.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

class PdhIdleCounters : public IdleCounters {
 public:
  PdhIdleCounters(PDH_HQUERY query, std::vector<PDH_HCOUNTER> counters)
      : query_(query), counters_(std::move(counters)) {}
  ~PdhIdleCounters() override { PdhCloseQuery(query_); }
  PdhIdleCounters(const PdhIdleCounters&) = delete;
  PdhIdleCounters& operator=(const PdhIdleCounters&) = delete;

  // A failed collection leaves the counters without a new value, which idle() then reports.
  void collect() override { PdhCollectQueryData(query_); }

  IdleReading idle(std::size_t processor) const override {
    if (processor >= counters_.size() || counters_[processor] == nullptr) {
      return {IdleReading::Kind::no_counter, 0.0};
    }
    PDH_FMT_COUNTERVALUE value{};
    // Fails after the very first collection: a rate needs two samples.
    if (PdhGetFormattedCounterValue(counters_[processor], PDH_FMT_DOUBLE, nullptr, &value) != ERROR_SUCCESS) {
      return {IdleReading::Kind::no_value, 0.0};
    }
    return {IdleReading::Kind::value, value.doubleValue};
  }

 private:
  PDH_HQUERY query_;
  std::vector<PDH_HCOUNTER> counters_;  // null where the counter could not be added
};

}  // namespace

Result<std::unique_ptr<IdleCounters>> WindowsSystemFacts::open_idle_counters(std::size_t count) {
  PDH_HQUERY query = nullptr;
  if (const PDH_STATUS status = PdhOpenQueryW(nullptr, 0, &query); status != ERROR_SUCCESS) {
    return Error{"PdhOpenQueryW failed: " + windows_error_text(status, GetModuleHandleW(L"pdh.dll"))};
  }
  std::vector<PDH_HCOUNTER> counters(count, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    // The English path works whatever the display language of Windows.
    const std::wstring path = L"\\Processor(" + std::to_wstring(i) + L")\\% Idle Time";
    if (PdhAddEnglishCounterW(query, path.c_str(), 0, &counters[i]) != ERROR_SUCCESS) counters[i] = nullptr;
  }
  return std::unique_ptr<IdleCounters>(std::make_unique<PdhIdleCounters>(query, std::move(counters)));
}

}  // namespace qc
