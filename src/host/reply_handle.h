// Settles one call of the page, exactly once, from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qc {

struct ReplyOutcome {
  bool resolved = false;
  std::string body_json;  // resolved: the answer; rejected: the error text as a JSON string
};

class ReplyHandle {
 public:
  using Sink = std::function<void(ReplyOutcome)>;

  ReplyHandle() = default;
  explicit ReplyHandle(Sink sink);

  // thread_safe. `answer_json` is one complete JSON value. Later calls after the first do nothing.
  void resolve(std::string answer_json);
  // thread_safe. The page's promise rejects with `error_text` as a string.
  void reject(std::string_view error_text);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qc
