/*
 * Reads /proc/meminfo and parses it with parse_meminfo; a failed read passes its error on.
 */
#include "platform/linux/linux_system_facts.h"
#include "platform/linux/meminfo.h"
#include "platform/linux/text_file.h"

namespace qc {

Result<MemoryStatus> LinuxSystemFacts::memory_status() {
  auto text = read_text_file("/proc/meminfo");
  if (!text) return Error{text.error()};
  return parse_meminfo(*text);
}

}  // namespace qc
