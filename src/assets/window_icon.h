// The program's icon at 16 x 16 pixels for the window: rows top to bottom, 4 bytes R, G, B, A per pixel.
#pragma once

#include <cstdint>
#include <span>

namespace qc {

std::span<const std::uint8_t, 1024> default_window_icon_rgba();

}  // namespace qc
