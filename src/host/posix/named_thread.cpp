#include "host/named_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace qc {
namespace {

struct ThreadStart {
  std::function<void()> body;
  ThreadEnd end = ThreadEnd::faulted;
};

void* thread_main(void* argument) {
  auto* start = static_cast<ThreadStart*>(argument);
  try {
    start->body();
    start->end = ThreadEnd::finished;
  } catch (...) {
    start->end = ThreadEnd::faulted;
  }
  return nullptr;
}

}  // namespace

Result<ThreadEnd> run_on_named_thread(std::string_view name, std::size_t stack_bytes, std::function<void()> body) {
  ThreadStart start{std::move(body)};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &start);
  pthread_attr_destroy(&attributes);
  if (error != 0) return Error{std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")"};
  std::string short_name(name.substr(0, 15));
  pthread_setname_np(thread, short_name.c_str());
  pthread_join(thread, nullptr);
  return start.end;
}

}  // namespace qc
