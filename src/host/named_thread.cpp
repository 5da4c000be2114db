#include "host/named_thread.h"

namespace qc {

Result<ThreadEnd> run_on_named_thread(std::string_view name, std::size_t stack_bytes, std::function<void()> body) {
  ThreadEnd end = ThreadEnd::faulted;
  // A fault must end as a value here: an exception may not leave the thread.
  Status joined = run_and_join_thread(name, stack_bytes, [&body, &end] {
    try {
      body();
      end = ThreadEnd::finished;
    } catch (...) {
    }
  });
  if (!joined) return Error{joined.error()};
  return end;
}

}  // namespace qc
