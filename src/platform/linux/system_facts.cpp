/*
 * Gives every caller the one LinuxSystemFacts, built on first call.
 */
#include "platform/linux/linux_system_facts.h"

namespace qc {

SystemFacts& platform_system_facts() {
  static LinuxSystemFacts facts;
  return facts;
}

}  // namespace qc
