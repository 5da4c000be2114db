/*
 * Checks that run_on_named_thread runs a body on a new thread with the given name and at least the
 * given stack size, and reports finished, or faulted when the body throws.
 */
#include "host/named_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>

namespace {

TEST(NamedThread, RunsTheBodyOnItsOwnNamedThreadAndTellsAFault) {
  std::string name;
  std::size_t stack_bytes = 0;
  auto finished = qc::run_on_named_thread("qc-generated-app-context-builder", 8 * 1024 * 1024, [&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_bytes);
    pthread_attr_destroy(&attributes);
  });
  ASSERT_TRUE(finished);
  EXPECT_EQ(*finished, qc::ThreadEnd::finished);
  // Linux keeps 15 bytes of a thread name, so the longer name is cut.
  EXPECT_EQ(name, "qc-generated-ap");
  EXPECT_GE(stack_bytes, 8u * 1024 * 1024);

  auto faulted = qc::run_on_named_thread("qc-failing", 1024 * 1024, [] { throw std::runtime_error("no"); });
  ASSERT_TRUE(faulted);
  EXPECT_EQ(*faulted, qc::ThreadEnd::faulted);
}

}  // namespace
