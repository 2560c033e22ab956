#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "artwork/place_picture.h"
#include "platform/emulated/emulated_adapter.h"
#include "show/show_sequence.h"
#include "test_card_host.h"

namespace bbsad {
namespace {

constexpr std::size_t frame_size = EmulatedAdapter::visible_size;

std::uint8_t picture_byte(const Picture& picture, std::size_t offset) {
  return picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
}

// The screen the picture stage must leave: the picture's bytes, except the
// last four of every bank, which keep the 0 of the mode set.
std::vector<std::uint8_t> expected_start_screen(const Picture& picture) {
  std::vector<std::uint8_t> screen(frame_size);
  for (std::size_t offset = 0; offset < frame_size; ++offset) {
    const bool bank_end = offset % Picture::piece_size >= Picture::piece_pixels;
    screen[offset] = bank_end ? 0 : picture_byte(picture, offset);
  }
  return screen;
}

// A picture with every byte set, so that any byte the placement skips or
// misplaces shows.
std::unique_ptr<Picture> busy_picture() {
  auto picture = std::make_unique<Picture>();
  for (std::size_t piece = 0; piece < Picture::piece_count; ++piece) {
    for (std::size_t byte = 0; byte < Picture::piece_size; ++byte) {
      picture->pieces[piece][byte] = static_cast<std::uint8_t>(1 + (piece * 7 + byte) % 251);
    }
  }
  return picture;
}

class PlacementThroughEitherWindow : public ::testing::TestWithParam<WriteWindows> {};

// Whichever window serves writes at A000h, the screen is the same.
TEST_P(PlacementThroughEitherWindow, LeavesThePictureWithTheBankEndsAtZero) {
  const auto picture = busy_picture();
  testing::ScriptedHost host;
  EmulatedAdapter card(host, GetParam());
  ASSERT_TRUE(start_show(card, *picture, colour_table));
  const std::vector<std::uint8_t> screen(card.memory(), card.memory() + frame_size);
  const auto expected = expected_start_screen(*picture);
  ASSERT_EQ(screen, expected);
  // Row 102, columns 252 to 255, are the end of bank 0.
  for (std::size_t column = 252; column <= 255; ++column) EXPECT_EQ(screen[102 * 640 + column], 0);
  EXPECT_NE(screen[102 * 640 + 251], 0);
  EXPECT_EQ(card.window_position(Window::a), 4);
  EXPECT_EQ(card.window_position(Window::b), 4);
}

INSTANTIATE_TEST_SUITE_P(Windows, PlacementThroughEitherWindow,
                         ::testing::Values(WriteWindows::a, WriteWindows::b, WriteWindows::both));

TEST(BuiltInPicture, HasContentOnlyAboveTheFireAndNothingInTheBankEnds) {
  const Picture& picture = built_in_picture;
  bool any_content = false;
  for (std::size_t offset = 0; offset < frame_size; ++offset) {
    const std::uint8_t index = picture_byte(picture, offset);
    any_content = any_content || index != 0;
    if (offset >= Picture::area_end) {
      ASSERT_EQ(index, 0) << "offset " << offset;
    }
  }
  EXPECT_TRUE(any_content);
  for (std::size_t piece = 0; piece < 4; ++piece) {
    for (std::size_t byte = Picture::piece_pixels; byte < Picture::piece_size; ++byte) {
      EXPECT_EQ(picture.pieces[piece][byte], 0) << "piece " << piece << " byte " << byte;
    }
  }
}

// After frames, the picture area is untouched, row 409 is picture up to
// column 383, and bank 4's visible bytes are all fire.
TEST(BuiltInPicture, StaysAboveTheFireFrameAfterFrame) {
  testing::ScriptedHost host;
  host.script = {{30, {escape_make_code}}};
  EmulatedAdapter card(host);
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  run_show(card, *field, random, built_in_picture, built_in_colour_table);
  const auto expected = expected_start_screen(built_in_picture);
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + Picture::area_end, card.memory()));
  EXPECT_TRUE(std::equal(expected.begin() + 409 * 640, expected.begin() + 409 * 640 + 384,
                         card.memory() + 409 * 640));
  EXPECT_TRUE(std::equal(field->data(), field->data() + (frame_size - Picture::area_end),
                         card.memory() + Picture::area_end));
}

}  // namespace
}  // namespace bbsad
