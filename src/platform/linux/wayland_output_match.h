// Which of the compositor's outputs is the window's. Matched by the output's name, which the compositor
// keeps unique among its outputs, never by traits two outputs can share (make, model, position) nor by
// its place in a list: a registry of our own lists the outputs in an order of its own, and its view of
// the layout can be newer than GDK's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_facts.h"

namespace qc {

// One output as the compositor describes it to a client.
struct WaylandOutput {
  std::string name;             // xdg-output's name; "" until the compositor has told it
  std::int32_t mode_width = 0;  // the current mode, before the output's transform
  std::int32_t mode_height = 0;
  bool quarter_turn = false;  // the mode's width is shown upright
};

// The output's current mode in physical pixels, turned as the output shows it; 0 x 0 without one.
ScreenSize shown_size(const WaylandOutput& output);

// The size of the one output named `name`; 0 x 0 when the name is unknown ("") or no output or several
// have it, since a guess could be another output's size.
ScreenSize named_output_size(const std::string& name, const std::vector<WaylandOutput>& outputs);

}  // namespace qc
