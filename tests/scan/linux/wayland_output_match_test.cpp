// GDK's monitor found among the compositor's outputs by make, model and position, as GDK 3.24 derives
// them, whatever the order the outputs are listed in.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/linux/wayland_output_match.h"

namespace qc {
namespace {

// As sway's headless backend describes its outputs: one make and model for all, 0, 0 in wl_output,
// the place in the layout in xdg-output.
WaylandOutput headless(LogicalGeometry logical, std::int32_t mode_width, std::int32_t mode_height,
                       std::int32_t scale) {
  WaylandOutput output;
  output.make = "headless";
  output.model = "headless";
  output.mode_width = mode_width;
  output.mode_height = mode_height;
  output.scale = scale;
  output.logical = logical;
  return output;
}

// A compositor without xdg-output: the position is wl_output's.
WaylandOutput plain(std::string make, std::string model, std::int32_t x, std::int32_t y,
                    std::int32_t mode_width, std::int32_t mode_height, std::int32_t scale) {
  WaylandOutput output;
  output.make = std::move(make);
  output.model = std::move(model);
  output.x = x;
  output.y = y;
  output.mode_width = mode_width;
  output.mode_height = mode_height;
  output.scale = scale;
  return output;
}

WaylandOutput turned(WaylandOutput output) {
  output.quarter_turn = true;
  return output;
}

WaylandOutput with_logical(WaylandOutput output, LogicalGeometry logical) {
  output.logical = logical;
  return output;
}

TEST(WaylandOutputMatch, IsTheWindowsOutputOrNone) {
  // GDK holds A, B; the window is on B.
  const WaylandOutput a = headless({0, 0, 1920, 1080}, 1920, 1080, 1);
  const WaylandOutput b = headless({1920, 0, 1280, 720}, 2560, 1440, 2);  // scale 2 as sway sends 1.5
  const WaylandOutput a_again = headless({0, 0, 1920, 1080}, 1920, 1080, 1);
  const WaylandOutput c = headless({3200, 0, 1024, 768}, 1024, 768, 1);
  const MonitorIdentity on_a{"headless", "headless", 0, 0};
  const MonitorIdentity on_b{"headless", "headless", 1920, 0};
  const WaylandOutput dell = plain("Dell Inc.", "DELL U2720Q", 0, 0, 3840, 2160, 2);
  const WaylandOutput lg = plain("LG Electronics", "LG HDR 4K", 0, 0, 3840, 2160, 2);

  const struct {
    const char* name;
    MonitorIdentity monitor;
    std::vector<WaylandOutput> outputs;
    ScreenSize expected;
  } cases[] = {
      {"in GDK's order", on_b, {a, b}, {2560, 1440}},
      // By index, the second output would be A again.
      {"A turned off and on again is listed last", on_b, {b, a_again}, {2560, 1440}},
      {"the first of one make and model", on_a, {b, a_again}, {1920, 1080}},
      {"the window's output gone", on_b, {a}, {0, 0}},
      // As many outputs as GDK holds, so an index would pick C.
      {"the window's output gone and another come", on_b, {a, c}, {0, 0}},
      {"no outputs", on_b, {}, {0, 0}},
      {"two of one make and model at one place",
       on_a,
       {a, headless({0, 0, 1280, 1024}, 1280, 1024, 1)},
       {0, 0}},
      {"another make at the place", {"Dell Inc.", "DELL U2720Q", 0, 0}, {lg}, {0, 0}},
      {"another model at the place", {"LG Electronics", "LG UltraFine", 0, 0}, {lg}, {0, 0}},
      {"told apart by make", {"LG Electronics", "LG HDR 4K", 0, 0}, {dell, lg}, {3840, 2160}},
      {"no current mode", on_a, {headless({0, 0, 1920, 1080}, 0, 0, 1)}, {0, 0}},
      {"turned a quarter", on_a, {turned(headless({0, 0, 1080, 1920}, 1920, 1080, 1))}, {1080, 1920}},
      // Without xdg-output GDK divides wl_output's position by the scale, towards zero as C does.
      {"wl_output's position in logical pixels",
       {"LG Electronics", "LG HDR 4K", 1920, 0},
       {dell, plain("LG Electronics", "LG HDR 4K", 3840, 0, 3840, 2160, 2)},
       {3840, 2160}},
      {"wl_output's position is not taken as it is",
       {"LG Electronics", "LG HDR 4K", 3840, 0},
       {plain("LG Electronics", "LG HDR 4K", 3840, 0, 3840, 2160, 2)},
       {0, 0}},
      {"wl_output's position left of the origin",
       {"LG Electronics", "LG HDR 4K", -1280, -540},
       {plain("LG Electronics", "LG HDR 4K", -2561, -1081, 2560, 1440, 2)},
       {2560, 1440}},
      // xdg-output's position is GDK's, and so it is where wl_output says 0, 0 (wlroots).
      {"xdg-output's position, not wl_output's",
       {"headless", "headless", 1920, 0},
       {with_logical(plain("headless", "headless", 0, 0, 2560, 1440, 2), {1920, 0, 1280, 720})},
       {2560, 1440}},
      // A size the mode's own means physical pixels, which GDK then divides as well.
      {"xdg-output's position in physical pixels",
       {"LG Electronics", "LG HDR 4K", 1920, 0},
       {with_logical(plain("LG Electronics", "LG HDR 4K", 0, 0, 3840, 2160, 2), {3840, 0, 3840, 2160})},
       {3840, 2160}},
      {"xdg-output's position in physical pixels, one side the mode's",
       {"LG Electronics", "LG HDR 4K", 1920, 0},
       {with_logical(plain("LG Electronics", "LG HDR 4K", 0, 0, 3840, 2160, 2), {3840, 0, 3840, 1080})},
       {3840, 2160}},
      {"xdg-output's logical position is not divided",
       {"LG Electronics", "LG HDR 4K", 960, 0},
       {with_logical(plain("LG Electronics", "LG HDR 4K", 0, 0, 3840, 2160, 2), {1920, 0, 1920, 1080})},
       {0, 0}},
      // Without a size GDK ignores xdg-output and takes wl_output's position.
      {"xdg-output without a size",
       {"LG Electronics", "LG HDR 4K", 1280, 0},
       {with_logical(plain("LG Electronics", "LG HDR 4K", 2560, 0, 2560, 1440, 2), {600, 0, 0, 0})},
       {2560, 1440}},
  };
  for (const auto& scenario : cases) {
    const ScreenSize size = monitor_output_size(scenario.monitor, scenario.outputs);
    EXPECT_EQ(size.width, scenario.expected.width) << scenario.name;
    EXPECT_EQ(size.height, scenario.expected.height) << scenario.name;
  }
}

}  // namespace
}  // namespace qc
