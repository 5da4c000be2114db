#include "app/run.h"

#include <cstdio>
#include <cstdlib>

namespace qc {

void run() {
  std::fputs("Failed to setup app: the window host is not built yet\n", stderr);
  std::exit(101);
}

}  // namespace qc
