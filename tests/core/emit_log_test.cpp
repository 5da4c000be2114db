/*
 * Sends each message as one "log" event whose payload is the message encoded as a JSON string, and
 * keeps each thread's own order when several threads log at once.
 */
#include "check/emit_log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/recording_emitter.h"

namespace {

TEST(EmitLog, SendsTheMessageAsOneJsonStringUnderLog) {
  qc::testing::RecordingEmitter emitter;
  qc::emit_log(emitter, "Say \"hi\" \\ now\nnext line \xe2\x9c\x85");
  const auto events = emitter.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "log");
  // The quote, backslash and newline are escaped; the check mark's UTF-8 bytes pass through raw.
  EXPECT_EQ(events[0].payload_json, "\"Say \\\"hi\\\" \\\\ now\\nnext line \xe2\x9c\x85\"");
}

TEST(EmitLog, KeepsTheOrderOfEachThread) {
  qc::testing::RecordingEmitter emitter;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&emitter, t] {
      for (int i = 0; i < 100; ++i) qc::emit_log(emitter, std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& thread : threads) thread.join();
  int next[4] = {};
  for (const auto& line : emitter.log_lines()) {
    // Each line is "t:i" with a one-digit thread number. Its first character picks that thread's
    // counter, and the rest must be the next index, which proves per-thread order.
    const int t = line[0] - '0';
    EXPECT_EQ(line.substr(2), std::to_string(next[t]++));
  }
  for (int count : next) EXPECT_EQ(count, 100);
}

}  // namespace
