/*
 * Finds the size of the Wayland output a name picks out, swapping its sides for quarter-turn
 * transforms.
 */
#include "platform/linux/wayland_output_match.h"

namespace qc {

namespace {

// Zero or negative mode sides, as before any mode event, become 0.
std::uint64_t pixels(std::int32_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

}  // namespace

ScreenSize shown_size(const WaylandOutput& output) {
  const std::uint64_t width = pixels(output.mode_width);
  const std::uint64_t height = pixels(output.mode_height);
  return output.quarter_turn ? ScreenSize{height, width} : ScreenSize{width, height};
}

ScreenSize named_output_size(const std::string& name, const std::vector<WaylandOutput>& outputs) {
  if (name.empty()) return ScreenSize{};
  const WaylandOutput* found = nullptr;
  for (const WaylandOutput& output : outputs) {
    if (output.name != name) continue;
    // A second output with the name gives 0 x 0 instead of either size.
    if (found != nullptr) return ScreenSize{};
    found = &output;
  }
  return found != nullptr ? shown_size(*found) : ScreenSize{};
}

}  // namespace qc
