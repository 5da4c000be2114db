/*
 * Wraps a sink so that one page call gets at most one outcome, from whichever of resolve or reject
 * runs first.
 */
#include "host/reply_handle.h"

#include <atomic>

#include "core/json_string.h"

namespace qc {

struct ReplyHandle::State {
  Sink sink;
  std::atomic<bool> settled{false};
};

ReplyHandle::ReplyHandle(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void ReplyHandle::resolve(std::string answer_json) {
  // exchange returns the old flag, so only the first settling call on any copy reaches the sink; a
  // default handle does nothing.
  if (!state_ || state_->settled.exchange(true)) return;
  state_->sink(ReplyOutcome{true, std::move(answer_json)});
}

void ReplyHandle::reject(std::string_view error_text) {
  if (!state_ || state_->settled.exchange(true)) return;
  state_->sink(ReplyOutcome{false, to_json_string(error_text)});
}

}  // namespace qc
