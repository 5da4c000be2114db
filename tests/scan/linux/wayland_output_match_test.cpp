// The window's output found among the compositor's outputs by its name, whatever the order the outputs
// are listed in and whatever else they share.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/linux/wayland_output_match.h"

namespace qc {
namespace {

WaylandOutput named(std::string name, std::int32_t mode_width, std::int32_t mode_height) {
  WaylandOutput output;
  output.name = std::move(name);
  output.mode_width = mode_width;
  output.mode_height = mode_height;
  return output;
}

WaylandOutput turned(WaylandOutput output) {
  output.quarter_turn = true;
  return output;
}

TEST(WaylandOutputMatch, IsTheNamedOutputOrNone) {
  const WaylandOutput one = named("HEADLESS-1", 1920, 1080);
  const WaylandOutput two = named("HEADLESS-2", 1000, 600);
  const WaylandOutput three = named("HEADLESS-3", 1280, 720);

  const struct {
    const char* name;
    std::string window_output;
    std::vector<WaylandOutput> outputs;
    ScreenSize expected;
  } cases[] = {
      {"in GDK's order", "HEADLESS-2", {one, two}, {1000, 600}},
      // By index, the second output would be the first again.
      {"the first turned off and on again is listed last", "HEADLESS-2", {two, one}, {1000, 600}},
      {"the window's output gone", "HEADLESS-2", {one}, {0, 0}},
      // As many outputs as GDK holds, so an index would pick the third.
      {"the window's output gone and another come", "HEADLESS-2", {one, three}, {0, 0}},
      {"no outputs", "HEADLESS-1", {}, {0, 0}},
      // A compositor without xdg-output, or before it has told the names.
      {"the window's output has no name", "", {one, named("", 800, 600)}, {0, 0}},
      {"two outputs of one name", "HEADLESS-1", {one, named("HEADLESS-1", 1280, 1024)}, {0, 0}},
      {"names are whole", "HEADLESS-1", {named("HEADLESS-10", 800, 600)}, {0, 0}},
      {"no current mode", "HEADLESS-1", {named("HEADLESS-1", 0, 0)}, {0, 0}},
      {"turned a quarter", "HEADLESS-1", {turned(one), two}, {1080, 1920}},
  };
  for (const auto& scenario : cases) {
    const ScreenSize size = named_output_size(scenario.window_output, scenario.outputs);
    EXPECT_EQ(size.width, scenario.expected.width) << scenario.name;
    EXPECT_EQ(size.height, scenario.expected.height) << scenario.name;
  }
}

}  // namespace
}  // namespace qc
