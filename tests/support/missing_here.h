// For a test that needs what a machine may lack (a compositor, a pid namespace of its own). The test
// command installs and sets up all of it, so in CI a lack fails the run: a skip there would hide the
// fault the test stands for. Elsewhere the test is skipped with the reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qc::testing {

inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace qc::testing

// In the test's own body, as GTEST_SKIP.
#define QC_MISSING_HERE(reason) \
  if (::qc::testing::in_ci())   \
    GTEST_FAIL() << reason;     \
  else                          \
    GTEST_SKIP() << reason
