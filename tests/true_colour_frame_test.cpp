#include "platform/emulated/true_colour_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "artwork/picture.h"
#include "show/show_sequence.h"
#include "test_card_host.h"

namespace bbsad {
namespace {

// Every pixel converted afresh from the card's memory and DAC.
std::vector<std::uint32_t> converted_from_scratch(const EmulatedAdapter& card) {
  const auto rgb = card.palette_rgb();
  std::vector<std::uint32_t> pixels(EmulatedAdapter::visible_size);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::size_t c = 3 * std::size_t{card.memory()[i]};
    pixels[i] = 0xFF00'0000u | (std::uint32_t{rgb[c]} << 16) | (std::uint32_t{rgb[c + 1]} << 8) |
                rgb[c + 2];
  }
  return pixels;
}

struct Started {
  testing::ScriptedHost host;
  EmulatedAdapter card{host};
  std::unique_ptr<FireField> field = std::make_unique<FireField>();
  RandomGenerator random;
  TrueColourFrame frame{argb8888};

  Started() { start_show(card, built_in_picture); }
  [[nodiscard]] bool matches_scratch() const {
    const auto expected = converted_from_scratch(card);
    return std::equal(expected.begin(), expected.end(), frame.pixels());
  }
};

void expect_rows(TrueColourFrame::Rows rows, std::size_t first, std::size_t end) {
  EXPECT_EQ(rows.first, first);
  EXPECT_EQ(rows.end, end);
}

TEST(TrueColourFrame, FirstUpdateConvertsTheWholeScreen) {
  Started s;
  expect_rows(s.frame.update(s.card), 0, 480);
  EXPECT_TRUE(s.matches_scratch());
}

TEST(TrueColourFrame, AFrameOfFireConvertsOnlyRowsFromFourHundredAndNine) {
  Started s;
  s.frame.update(s.card);
  for (int frame = 1; frame <= 30; ++frame) {
    show_frame(s.card, *s.field, s.random);
    expect_rows(s.frame.update(s.card), 409, 480);
    ASSERT_TRUE(s.matches_scratch()) << "frame " << frame;
  }
}

TEST(TrueColourFrame, NothingWrittenConvertsNothing) {
  Started s;
  s.frame.update(s.card);
  EXPECT_TRUE(s.frame.update(s.card).empty());
}

// A host or test that writes anywhere else, or loads new colours, gets the
// parts that changed redrawn: nothing is assumed about the show.
TEST(TrueColourFrame, OtherWritesAndNewColoursAreConvertedToo) {
  Started s;
  s.frame.update(s.card);
  const std::uint8_t white[4] = {15, 15, 15, 15};
  s.card.set_window_position(Window::a, 1);  // rows 102 (from column 256) to 204
  s.card.write_window(100, white, 1);
  expect_rows(s.frame.update(s.card), 102, 205);
  EXPECT_TRUE(s.matches_scratch());

  s.card.set_window_position(Window::a, 7);  // beyond the visible frame
  s.card.write_window(0, white, 1);
  EXPECT_TRUE(s.frame.update(s.card).empty());

  s.card.write_dac_index(0);
  s.card.write_dac_data(63);
  expect_rows(s.frame.update(s.card), 0, 480);
  EXPECT_TRUE(s.matches_scratch());

  s.card.set_vbe_mode_101();  // clears memory
  expect_rows(s.frame.update(s.card), 0, 480);
  EXPECT_TRUE(s.matches_scratch());
}

TEST(TrueColourFrame, PixelLayoutsPlaceTheChannels) {
  Started s;
  s.card.write_dac_index(5);
  for (const std::uint8_t level : {63, 32, 1}) s.card.write_dac_data(level);
  const std::uint8_t five[4] = {5, 5, 5, 5};
  s.card.set_window_position(Window::a, 0);
  s.card.write_window(0, five, 1);
  TrueColourFrame canvas(rgba_bytes);
  canvas.update(s.card);
  // 63 -> 255, 32 -> 130, 1 -> 4: red first in memory, then green, blue, alpha.
  EXPECT_EQ(canvas.pixels()[0], 0xFF04'82FFu);
  s.frame.update(s.card);
  EXPECT_EQ(s.frame.pixels()[0], 0xFFFF'8204u);
}

}  // namespace
}  // namespace bbsad
