// The host's event emission as the rest of the program sees it.
#pragma once

#include <string>
#include <string_view>

namespace qc {

class EventEmitter {
 public:
  virtual ~EventEmitter() = default;

  // thread_safe: callable from any thread; never blocks on the page and never fails. `payload_json`
  // is one complete JSON value.
  virtual void emit(std::string_view event, std::string payload_json) noexcept = 0;
};

}  // namespace qc
