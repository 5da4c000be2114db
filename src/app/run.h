// The program's whole start-up: build the application and run its event loop.
#pragma once

namespace qc {

// Never returns: the event loop ends the process, and every start-up failure exits with 101.
[[noreturn]] void run();

}  // namespace qc
