/*
 * Writes one stderr line per caught fault, with the exception's text when it is a std::exception.
 */
#include "host/callback_guard.h"

#include <cstdio>

namespace qc {

void log_callback_fault(std::string_view where, const std::exception_ptr& fault) noexcept {
  const char* what = "an exception that is not a std::exception";
  try {
    // Rethrowing is how an exception_ptr's type is read; a null pointer keeps the default text.
    if (fault) std::rethrow_exception(fault);
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  std::fprintf(stderr, "%.*s failed: %s\n", static_cast<int>(where.size()), where.data(), what);
}

}  // namespace qc
