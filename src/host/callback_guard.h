// Nothing may unwind through the C frames of the window system (GTK, WebKit, GLib): each callback
// it makes into our code runs its body through `run_guarded`.
#pragma once

#include <exception>
#include <string_view>

namespace qc {

// One line on the standard error stream: where the fault happened and the exception's text.
void log_callback_fault(std::string_view where, const std::exception_ptr& fault) noexcept;

// Runs `body`; true when it returned, false when it threw, after the fault has been logged.
template <class Body>
bool run_guarded(std::string_view where, Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    log_callback_fault(where, std::current_exception());
    return false;
  }
}

}  // namespace qc
