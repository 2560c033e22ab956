#include "platform/emulated/true_colour_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "artwork/picture.h"
#include "show/show_sequence.h"
#include "test_card_host.h"

namespace bbsad {
namespace {

constexpr int width = TrueColourFrame::width;
constexpr int height = TrueColourFrame::height;

// One frame pixel in ARGB, converted afresh from the card's memory and DAC.
std::uint32_t pixel_from_scratch(const EmulatedAdapter& card, int x, int y) {
  const auto rgb = card.palette_rgb();
  const std::size_t c = 3 * std::size_t{card.memory()[y * width + x]};
  return 0xFF00'0000u | (std::uint32_t{rgb[c]} << 16) | (std::uint32_t{rgb[c + 1]} << 8) |
         rgb[c + 2];
}

// A window-sized buffer that the frame is drawn into, at scale 1 unless set.
struct Screen {
  int w = width;
  int h = height;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(w * h, 0x1234'5678u);
  [[nodiscard]] PixelTarget target(int left = 0, int top = 0, int scale = 1) {
    return {pixels.data(), static_cast<std::size_t>(w), w, h, left, top, scale};
  }
};

struct Started {
  testing::ScriptedHost host;
  EmulatedAdapter card{host};
  std::unique_ptr<FireField> field = std::make_unique<FireField>();
  RandomGenerator random;
  TrueColourFrame frame{argb8888};
  Screen screen;

  Started() { start_show(card, built_in_picture, built_in_colour_table); }
  TrueColourFrame::Rows draw_changes() {
    const TrueColourFrame::Rows rows = frame.changes(card);
    frame.draw(card, rows, screen.target());
    return rows;
  }
  [[nodiscard]] bool screen_matches_card() const {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (screen.pixels[y * width + x] != pixel_from_scratch(card, x, y)) return false;
      }
    }
    return true;
  }
};

void expect_rows(TrueColourFrame::Rows rows, int first, int end) {
  EXPECT_EQ(rows.first, first);
  EXPECT_EQ(rows.end, end);
}

TEST(TrueColourFrame, FirstLookDrawsTheWholeScreen) {
  Started s;
  expect_rows(s.draw_changes(), 0, 480);
  EXPECT_TRUE(s.screen_matches_card());
}

// The fire region starts at row 409, and the flames never reach field rows
// 0 to 21 (screen rows 409 to 430, and row 431 up to column 383).
TEST(TrueColourFrame, AFrameOfFireDrawsOnlyTheRowsTheFlamesReach) {
  Started s;
  s.draw_changes();
  for (int frame = 1; frame <= 30; ++frame) {
    show_frame(s.card, *s.field, s.random);
    const TrueColourFrame::Rows rows = s.draw_changes();
    EXPECT_GE(rows.first, 431) << "frame " << frame;
    EXPECT_EQ(rows.end, 480) << "frame " << frame;
    ASSERT_TRUE(s.screen_matches_card()) << "frame " << frame;
  }
}

TEST(TrueColourFrame, NothingChangedDrawsNothing) {
  Started s;
  s.draw_changes();
  EXPECT_TRUE(s.frame.changes(s.card).empty());
  // Bytes written again as they were change nothing either.
  s.card.set_window_position(Window::a, 2);
  s.card.write_window(0, s.card.memory() + 2 * EmulatedAdapter::bank_size, 16'384);
  EXPECT_TRUE(s.frame.changes(s.card).empty());
}

// A host or test that writes anywhere else, or loads new colours, gets the
// parts that changed redrawn: nothing is assumed about the show.
TEST(TrueColourFrame, OtherWritesAndNewColoursAreDrawnToo) {
  Started s;
  s.draw_changes();
  const std::size_t offset = EmulatedAdapter::bank_size + 100;  // row 102, column 356
  std::uint8_t other[4];
  for (int i = 0; i < 4; ++i) other[i] = static_cast<std::uint8_t>(~s.card.memory()[offset + i]);
  s.card.set_window_position(Window::a, 1);
  s.card.write_window(100, other, 1);
  expect_rows(s.draw_changes(), 102, 103);
  EXPECT_TRUE(s.screen_matches_card());

  s.card.set_window_position(Window::a, 7);  // beyond the visible frame
  s.card.write_window(0, other, 1);
  EXPECT_TRUE(s.draw_changes().empty());

  s.card.write_dac_index(0);
  s.card.write_dac_data(63);
  expect_rows(s.draw_changes(), 0, 480);
  EXPECT_TRUE(s.screen_matches_card());

  s.card.set_vbe_mode_101();  // clears memory: the picture's rows go black
  EXPECT_FALSE(s.draw_changes().empty());
  EXPECT_TRUE(s.screen_matches_card());
}

// At scale 2 with bars around it, each frame pixel is a 2x2 block and the
// bars are left alone.
TEST(TrueColourFrame, DrawsScaledAtAnOffset) {
  Started s;
  s.frame.changes(s.card);
  Screen big{1300, 980};
  s.frame.draw(s.card, TrueColourFrame::all_rows, big.target(10, 7, 2));
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {300, 420}}) {
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
      ASSERT_EQ(big.pixels[(7 + 2 * y + dy) * big.w + 10 + 2 * x + dx],
                pixel_from_scratch(s.card, x, y))
          << x << "," << y;
    }
  }
  EXPECT_EQ(big.pixels[6 * big.w + 10], 0x1234'5678u);
  EXPECT_EQ(big.pixels[7 * big.w + 9], 0x1234'5678u);
  EXPECT_EQ(big.pixels[967 * big.w + 10], 0x1234'5678u);
  EXPECT_EQ(big.pixels[7 * big.w + 1290], 0x1234'5678u);
}

// A window smaller than the frame shows the part that fits and writes
// nothing outside its buffer (the sanitizers watch that).
TEST(TrueColourFrame, ClipsToASmallerTarget) {
  Started s;
  s.frame.changes(s.card);
  Screen small{300, 200};
  s.frame.draw(s.card, TrueColourFrame::all_rows, small.target(-170, -140));
  EXPECT_EQ(small.pixels[0], pixel_from_scratch(s.card, 170, 140));
  EXPECT_EQ(small.pixels[199 * 300 + 299], pixel_from_scratch(s.card, 469, 339));
}

TEST(TrueColourFrame, PixelLayoutsPlaceTheChannels) {
  Started s;
  s.card.write_dac_index(5);
  for (const std::uint8_t level : {63, 32, 1}) s.card.write_dac_data(level);
  const std::uint8_t five[4] = {5, 5, 5, 5};
  s.card.set_window_position(Window::a, 0);
  s.card.write_window(0, five, 1);
  TrueColourFrame canvas(rgba_bytes);
  Screen canvas_screen;
  canvas.draw(s.card, canvas.changes(s.card), canvas_screen.target());
  // 63 -> 255, 32 -> 130, 1 -> 4: red first in memory, then green, blue, alpha.
  EXPECT_EQ(canvas_screen.pixels[0], 0xFF04'82FFu);
  s.draw_changes();
  EXPECT_EQ(s.screen.pixels[0], 0xFFFF'8204u);
}

}  // namespace
}  // namespace bbsad
