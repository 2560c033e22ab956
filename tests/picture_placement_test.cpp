/*
 * Runs the show against an EmulatedAdapter, with a ScriptedHost feeding keys, and compares the
 * card's memory with what the picture and the fire should leave there. For every window layout a
 * VBE card may report for mode 101h, start_show must give one screen: the picture's bytes with
 * each bank's last four left at 0. Once run_show has drawn fire frames, bank 4 must hold the fire
 * field, then the rest of piece 4, then zeros. Layouts that cannot be used must log only the mode
 * set, the information read and the return to text mode. Further tests cover the offsets
 * ModeInformation::decode reads, the exact order of window moves and writes through a 32 KiB
 * window, and the rules the built-in picture keeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "artwork/place_picture.h"
#include "platform/emulated/emulated_adapter.h"
#include "show/show_sequence.h"
#include "show/window_problem_text.h"
#include "test_card_host.h"

namespace bbsad {
namespace {

// The number of bytes compared from the start of the card's memory.
constexpr std::size_t frame_size = EmulatedAdapter::visible_size;

// Piece n of the picture is bank n of the card, so one offset addresses both.
std::uint8_t picture_byte(const Picture& picture, std::size_t offset) {
  return picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
}

// The screen the picture stage must leave: the picture's bytes, except the
// last four of every bank, which keep the 0 of the mode set.
std::vector<std::uint8_t> expected_start_screen(const Picture& picture) {
  // The vector starts all zero, so the bank-end bytes need no separate write.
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
      // Values run from 1 to 251 and are never 0, so a skipped byte shows. Adding piece * 7 shifts
      // the pattern from piece to piece, so a piece written to the wrong bank also shows.
      picture->pieces[piece][byte] = static_cast<std::uint8_t>(1 + (piece * 7 + byte) % 251);
    }
  }
  return picture;
}

// The layouts a VBE card may report for mode 101h: which windows exist and
// take writes, where, how large, and in what units they move.
struct Layout {
  const char* name;
  ModeInformation information;
};

void PrintTo(const Layout& layout, std::ostream* out) {
  *out << layout.name;
}

// These are VBE window attribute bits: 1 means the window exists, 2 that it can be read, 4 that it
// can be written.
constexpr std::uint8_t none = 0x00, read_only = 0x03, write_only = 0x05, read_write = 0x07;

// Each row gives the attributes of windows A and B, the granularity in KiB, the window size in
// KiB, the two segments and the bytes per scan line. In every row a writable window sits at A000h,
// is 32 or 64 KiB, and its size is a whole number of granules.
const Layout usable_layouts[] = {
    {"window_a_64k", {{read_write, none}, 64, 64, {0xA000, 0}, 640}},
    {"window_b_64k", {{none, read_write}, 64, 64, {0, 0xA000}, 640}},
    {"a_reads_b_writes_64k", {{read_only, write_only}, 64, 64, {0xA000, 0xA000}, 640}},
    {"both_64k", {{read_write, read_write}, 64, 64, {0xA000, 0xA000}, 640}},
    {"granularity_32k", {{read_write, none}, 32, 64, {0xA000, 0}, 640}},
    {"granularity_16k", {{read_write, read_write}, 16, 64, {0xA000, 0xA000}, 640}},
    {"granularity_8k", {{read_write, none}, 8, 64, {0xA000, 0}, 640}},
    {"granularity_4k", {{read_write, none}, 4, 64, {0xA000, 0}, 640}},
    {"two_32k_windows", {{read_write, read_write}, 32, 32, {0xA000, 0xA800}, 640}},
    {"two_32k_windows_4k_steps", {{read_write, read_write}, 4, 32, {0xA000, 0xA800}, 640}},
    {"window_a_32k_only", {{read_write, none}, 16, 32, {0xA000, 0}, 640}},
    {"window_b_32k_at_a000", {{read_only, read_write}, 32, 32, {0xA800, 0xA000}, 640}},
};

class PlacementOnEveryLayout : public ::testing::TestWithParam<Layout> {};

// Whatever layout the card reports, the screen is the same.
TEST_P(PlacementOnEveryLayout, LeavesThePictureWithTheBankEndsAtZero) {
  const auto picture = busy_picture();
  testing::ScriptedHost host;
  EmulatedAdapter card(host, {GetParam().information});
  ASSERT_EQ(start_show(card, *picture, colour_table), StartUp::ready);
  const std::vector<std::uint8_t> screen(card.memory(), card.memory() + frame_size);
  const auto expected = expected_start_screen(*picture);
  ASSERT_EQ(screen, expected);
  // Row 102, columns 252 to 255, are the end of bank 0.
  for (std::size_t column = 252; column <= 255; ++column) EXPECT_EQ(screen[102 * 640 + column], 0);
  // Offset 102 * 640 + 251 = 65,531 is bank 0's last picture byte. The busy picture makes it
  // non-zero, so the zero run must start exactly at the bank end.
  EXPECT_NE(screen[102 * 640 + 251], 0);
}

// After frames the fire fills the start of bank 4, piece 4 the rest of its
// 65,532 bytes, and nothing lands beyond bank 4.
TEST_P(PlacementOnEveryLayout, TheFireLandsAtBankFour) {
  const auto picture = busy_picture();
  testing::ScriptedHost host;
  // The scripted escape key ends the show, so run_show returns only after fire frames have been
  // written.
  host.script = {{3, {escape_make_code}}};
  EmulatedAdapter card(host, {GetParam().information});
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  ASSERT_EQ(run_show(card, *field, random, *picture, colour_table), ShowEnd::escape);
  const std::uint8_t* memory = card.memory();
  const auto expected = expected_start_screen(*picture);
  // Fire frames must not touch anything before bank 4.
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + Picture::area_end, memory));
  const std::uint8_t* bank4 = memory + Picture::area_end;
  // Bank 4 starts with the fire field's shown_size bytes.
  EXPECT_TRUE(std::equal(field->data(), field->data() + FireField::shown_size, bank4));
  // Past the fire, bank 4 keeps piece 4's bytes up to piece_pixels. The busy picture fills these,
  // so a fire write that runs long would show.
  EXPECT_TRUE(std::equal(picture->pieces[4] + FireField::shown_size,
                         picture->pieces[4] + Picture::piece_pixels,
                         bank4 + FireField::shown_size));
  // Bank 4's four end bytes and all memory past them stay 0, so no write reaches beyond
  // piece_pixels of bank 4.
  EXPECT_TRUE(std::all_of(bank4 + Picture::piece_pixels, memory + EmulatedAdapter::memory_size,
                          [](std::uint8_t byte) { return byte == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlacementOnEveryLayout, ::testing::ValuesIn(usable_layouts),
                         [](const auto& layout) { return std::string(layout.param.name); });

// Layouts that cannot reach every bank through A000h: the program says what
// the card reported, draws nothing and leaves text mode.
struct Refusal {
  const char* name;
  CardGeometry geometry;
  const char* message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

// CardGeometry holds the mode information and then whether the card gives it at all; the first row
// says it does not.
const Refusal refusals[] = {
    {"no_mode_information",
     {{{read_write, none}, 64, 64, {0xA000, 0}, 640}, false},
     "bbsad: the card gives no VBE mode information for mode 101h"},
    {"window_at_b000",
     {{{read_write, none}, 32, 32, {0xB000, 0}, 640}},
     "bbsad: this card's VBE window (32 KiB at B000h) is not supported"},
    {"window_b_of_16k_at_a000",
     {{{read_write, read_write}, 16, 16, {0xB000, 0xA000}, 640}},
     "bbsad: this card's VBE window (16 KiB at A000h) is not supported"},
    {"window_of_16k",
     {{{read_write, none}, 16, 16, {0xA000, 0}, 640}},
     "bbsad: this card's VBE window (16 KiB at A000h) is not supported"},
    {"granularity_larger_than_the_window",
     {{{read_write, read_write}, 64, 32, {0xA000, 0xA800}, 640}},
     "bbsad: this card's VBE window granularity (64 KiB) is not supported"},
    {"granularity_not_dividing_the_window",
     {{{read_write, none}, 24, 64, {0xA000, 0}, 640}},
     "bbsad: this card's VBE window granularity (24 KiB) is not supported"},
    {"granularity_zero",
     {{{read_write, none}, 0, 64, {0xA000, 0}, 640}},
     "bbsad: this card's VBE window granularity (0 KiB) is not supported"},
    {"no_writable_window",
     {{{read_only, none}, 64, 64, {0xA000, 0}, 640}},
     "bbsad: this card's VBE mode 101h has no writable window"},
    {"wider_scan_lines",
     {{{read_write, none}, 64, 64, {0xA000, 0}, 1024}},
     "bbsad: this card's VBE mode 101h has 1024 bytes per scan line, not 640"},
};

class RefusedLayout : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedLayout, SaysWhatTheCardReportedAndDrawsNothing) {
  testing::ScriptedHost host;
  EmulatedAdapter card(host, GetParam().geometry);
  card.log_operations(true);
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  EXPECT_EQ(run_show(card, *field, random, built_in_picture, built_in_colour_table),
            ShowEnd::window_unsupported);
  using Kind = CardOperation::Kind;
  // No window move and no window write appear in the log, so nothing is drawn before text mode 3
  // comes back.
  const std::vector<CardOperation> expected_log = {{Kind::set_vbe_mode, 0x0101},
                                                   {Kind::read_mode_information, 0x0101},
                                                   {Kind::set_text_mode, 3}};
  EXPECT_EQ(card.operations(), expected_log);
  EXPECT_FALSE(card.in_graphics_mode());
  const BankWindows& windows = card.bank_windows();
  // The message is built from what the bank windows recorded about the refusal, not from the
  // geometry given to the card.
  const MessageText text = window_problem_text(windows.problem(), windows.information());
  EXPECT_EQ(std::string(text.data(), text.size()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RefusedLayout, ::testing::ValuesIn(refusals),
                         [](const auto& refusal) { return std::string(refusal.param.name); });

// The block as a card hands it over: the fields at their places in the
// 256 bytes, little-endian, among others the program does not read.
TEST(ModeInformation, ReadsTheWindowFieldsAtTheirOffsets) {
  // Only the first 20 bytes are filled. Non-zero bytes sit between the asserted fields, so reading
  // from a shifted offset would give a wrong value.
  std::uint8_t block[ModeInformation::block_size] = {};
  const std::uint8_t head[] = {0x9B, 0x00, 0x07, 0x05, 0x10, 0x00, 0x40, 0x00, 0x00, 0xA0,
                               0x00, 0xB0, 0x34, 0x12, 0x00, 0xC0, 0x80, 0x02, 0x80, 0x02};
  std::copy(std::begin(head), std::end(head), block);
  const ModeInformation info = ModeInformation::decode(block);
  EXPECT_EQ(info.window_attributes[0], 0x07);
  EXPECT_EQ(info.window_attributes[1], 0x05);
  EXPECT_EQ(info.granularity_kib, 16);
  EXPECT_EQ(info.window_size_kib, 64);
  EXPECT_EQ(info.window_segment[0], 0xA000);
  EXPECT_EQ(info.window_segment[1], 0xB000);
  EXPECT_EQ(info.bytes_per_scan_line, 640);
}

// A 32 KiB window: each bank goes in two halves with the window moved on
// between them, and the fire's 46,080 bytes cross the half every frame.
TEST(PlacementOnEveryLayout, Writes32KiBWindowsInHalves) {
  testing::ScriptedHost host;
  host.script = {{2, {escape_make_code}}};
  // With an 8 KiB granularity, a window position counts 8 KiB steps. A 64 KiB bank is therefore 8
  // steps, and its second 32 KiB half starts 4 steps on.
  EmulatedAdapter card(host, {{{read_write, none}, 8, 32, {0xA000, 0}, 640}});
  card.log_operations(true);
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  ASSERT_EQ(run_show(card, *field, random, built_in_picture, built_in_colour_table),
            ShowEnd::escape);
  using Kind = CardOperation::Kind;
  std::vector<CardOperation> windows;
  for (const CardOperation& op : card.operations()) {
    if (op.kind == Kind::set_window_position || op.kind == Kind::write_window) {
      windows.push_back(op);
    }
  }
  std::vector<CardOperation> expected;
  for (std::uint32_t piece = 0; piece < 5; ++piece) {
    // Each bank starts with window 1, then window 0, being moved to the bank's start, 8 * piece.
    expected.push_back({Kind::set_window_position, 1, 8 * piece});
    expected.push_back({Kind::set_window_position, 0, 8 * piece});
    // Write sizes count 4-byte units: 8,192 units fill the first 32,768 bytes of the bank.
    expected.push_back({Kind::write_window, 0, 8192});
    expected.push_back({Kind::set_window_position, 0, 8 * piece + 4});
    // 8,191 units are 32,764 bytes, so the bank stops at byte 65,532 and its four end bytes are
    // never written.
    expected.push_back({Kind::write_window, 0, 8191});
  }
  // After piece 4, window 0 goes back to position 32, the start of bank 4 (4 * 8), for the first
  // frame.
  expected.push_back({Kind::set_window_position, 0, 32});
  for (int frame = 0; frame < 2; ++frame) {
    // Each frame before this one ended with the window at 36, so every later frame moves it back
    // to 32 first.
    if (frame > 0) expected.push_back({Kind::set_window_position, 0, 32});
    expected.push_back({Kind::write_window, 0, 8192});
    expected.push_back({Kind::set_window_position, 0, 36});
    // 3,328 units are 13,312 bytes, and 32,768 + 13,312 = 46,080: the fire's bytes split across
    // the two halves.
    expected.push_back({Kind::write_window, 0, 3328});
  }
  EXPECT_EQ(windows, expected);
}

TEST(BuiltInPicture, HasContentOnlyAboveTheFireAndNothingInTheBankEnds) {
  const Picture& picture = built_in_picture;
  bool any_content = false;
  for (std::size_t offset = 0; offset < frame_size; ++offset) {
    const std::uint8_t index = picture_byte(picture, offset);
    any_content = any_content || index != 0;
    // From area_end, the start of bank 4, every visible byte must be 0 because the fire is drawn
    // there.
    if (offset >= Picture::area_end) {
      ASSERT_EQ(index, 0) << "offset " << offset;
    }
  }
  EXPECT_TRUE(any_content);
  // Checks the bank-end bytes of the four pieces that lie wholly above the fire.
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
  // Row 409, columns 0 to 383, is the last stretch of picture; the fire takes over at column 384.
  EXPECT_TRUE(std::equal(expected.begin() + 409 * 640, expected.begin() + 409 * 640 + 384,
                         card.memory() + 409 * 640));
  // From area_end to the end of the compared bytes, the screen must match the start of the field.
  EXPECT_TRUE(std::equal(field->data(), field->data() + (frame_size - Picture::area_end),
                         card.memory() + Picture::area_end));
}

}  // namespace
}  // namespace bbsad
