#include "host/named_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace qc {
namespace {

struct ThreadStart {
  std::string name;  // at most 15 bytes, the limit of Linux thread names
  const std::function<void()>& body;
};

// The thread names itself first, so the name is there before the body runs.
void* thread_main(void* argument) {
  const auto* start = static_cast<const ThreadStart*>(argument);
  pthread_setname_np(pthread_self(), start->name.c_str());
  start->body();
  return nullptr;
}

}  // namespace

Status run_and_join_thread(std::string_view name, std::size_t stack_bytes, const std::function<void()>& body) {
  ThreadStart start{std::string(name.substr(0, 15)), body};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &start);
  pthread_attr_destroy(&attributes);
  if (error != 0) return Error{std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")"};
  pthread_join(thread, nullptr);
  return success();
}

}  // namespace qc
