// Ends its main thread while another thread sleeps on: the process still runs, yet its /proc/<pid>/stat
// reads as a zombie's.
#include <pthread.h>
#include <unistd.h>

namespace {

void* sleep_long(void*) {
  ::sleep(100000);
  return nullptr;
}

}  // namespace

int main() {
  pthread_t sleeper;
  if (pthread_create(&sleeper, nullptr, &sleep_long, nullptr) != 0) return 1;
  pthread_exit(nullptr);
}
