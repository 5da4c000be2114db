// An emitter that keeps every event, for tests of code that logs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/event_emitter.h"

namespace qc::testing {

class RecordingEmitter : public EventEmitter {
 public:
  struct Event {
    std::string name;
    std::string payload_json;
  };

  void emit(std::string_view event, std::string payload_json) noexcept override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), std::move(payload_json)});
  }

  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  // The texts of the `log` events, decoded from their JSON payloads.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const auto& event : events()) {
      if (event.name == "log") lines.push_back(nlohmann::json::parse(event.payload_json).get<std::string>());
    }
    return lines;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace qc::testing
