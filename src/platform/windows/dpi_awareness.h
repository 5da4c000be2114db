// Per-monitor display-scaling awareness, so that screen sizes are read in physical pixels.
#pragma once

namespace qc {

// The newest awareness this Windows offers: per-monitor version 2, else version 1, else the
// Windows 8.1 per-monitor setting, else system-wide. Call once, before any window exists.
void make_process_dpi_aware();

}  // namespace qc
