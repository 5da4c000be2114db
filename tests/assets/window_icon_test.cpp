#include "assets/window_icon.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

struct Pixel {
  int r, g, b, a;
};

Pixel pixel_at(int x, int y) {
  const auto rgba = default_window_icon_rgba().subspan(static_cast<std::size_t>((y * 16 + x) * 4), 4);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

TEST(WindowIcon, IsTheCrimsonCogAt16Pixels) {
  EXPECT_EQ(default_window_icon_rgba().size(), 1024u);
  EXPECT_EQ(pixel_at(0, 0).a, 0);  // rounded corners
  EXPECT_EQ(pixel_at(15, 15).a, 0);

  const Pixel edge = pixel_at(1, 8);  // the square's border, outside the cog
  EXPECT_EQ(edge.a, 255);
  EXPECT_GT(edge.r, 200);
  EXPECT_LT(edge.g, 60);

  const Pixel cog = pixel_at(8, 4);  // a ring pixel between the teeth's root and the hole
  EXPECT_GT(cog.r, 240);
  EXPECT_GT(cog.g, 240);
  EXPECT_GT(cog.b, 240);
}

}  // namespace
}  // namespace qc
