#include "show/show_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/emulated/emulated_adapter.h"
#include "platform/emulated/retrace_clock.h"
#include "test_card_host.h"

namespace bbsad {
namespace {

using Kind = CardOperation::Kind;
constexpr std::size_t fire_start = 4 * EmulatedAdapter::bank_size;  // linear offset 262,144

using Script = std::map<std::uint64_t, std::vector<std::uint8_t>>;

struct ShowRun {
  testing::ScriptedHost host;
  EmulatedAdapter card{host};
  std::unique_ptr<FireField> field = std::make_unique<FireField>();
  RandomGenerator random;
  ShowEnd end{};

  explicit ShowRun(Script script) {
    host.script = std::move(script);
    card.log_operations(true);
  }
  void go() { end = run_show(card, *field, random, built_in_picture, built_in_colour_table); }
  [[nodiscard]] std::uint64_t frames() const { return card.retraces_seen(); }
  [[nodiscard]] std::size_t count(Kind kind) const {
    const auto& log = card.operations();
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const auto& op) { return op.kind == kind; }));
  }
};

// On the plain card (64 KiB granularity, one 64 KiB window A at A000h) the
// card sees the calls of a program that knows nothing of granularity, with
// the one mode-information query after the mode set.
TEST(ShowSequence, StartUpSetsTheModeLoadsTheDacPlacesThePictureThenAimsWindowAAtBankFour) {
  ShowRun run(Script{{3, {escape_make_code}}});
  run.go();
  const auto& log = run.card.operations();
  ASSERT_GE(log.size(), 787u);
  EXPECT_EQ(log[0], (CardOperation{Kind::set_vbe_mode, 0x0101}));
  EXPECT_EQ(log[1], (CardOperation{Kind::read_mode_information, 0x0101}));
  EXPECT_EQ(log[2], (CardOperation{Kind::write_dac_index, 0}));
  for (std::size_t i = 0; i < ColourTable::size; ++i) {
    ASSERT_EQ(log[3 + i], (CardOperation{Kind::write_dac_data, colour_table.levels[i]})) << i;
  }
  for (std::uint32_t piece = 0; piece < 5; ++piece) {
    const std::size_t at = 771 + 3 * piece;
    EXPECT_EQ(log[at], (CardOperation{Kind::set_window_position, 1, piece}));
    EXPECT_EQ(log[at + 1], (CardOperation{Kind::set_window_position, 0, piece}));
    EXPECT_EQ(log[at + 2], (CardOperation{Kind::write_window, 0, 16'383}));
  }
  EXPECT_EQ(log[786], (CardOperation{Kind::set_window_position, 0, fire_bank}));
  EXPECT_EQ(log[787], (CardOperation{Kind::write_window, 0, 11'520}));
  EXPECT_EQ(run.card.window_position(Window::a), 4);
  EXPECT_EQ(run.card.window_position(Window::b), 4);
}

TEST(ShowSequence, EachFrameCopiesOnceWaitsOnceAndTestsOnceThenTextModeComesLast) {
  ShowRun run(Script{{5, {escape_make_code}}});
  run.go();
  EXPECT_EQ(run.end, ShowEnd::escape);
  EXPECT_EQ(run.frames(), 5u);
  EXPECT_EQ(run.count(Kind::write_window), 5u + 5u);  // five pieces, five frames
  EXPECT_EQ(run.count(Kind::read_keyboard_data), 5u);
  EXPECT_EQ(run.count(Kind::set_window_position), 11u);
  EXPECT_EQ(run.count(Kind::set_text_mode), 1u);
  EXPECT_EQ(run.card.operations().back().kind, Kind::set_text_mode);
  EXPECT_FALSE(run.card.in_graphics_mode());
  const auto& log = run.card.operations();
  const auto first_frame =
      std::find(log.begin(), log.end(), CardOperation{Kind::write_window, 0, 11'520});
  EXPECT_EQ(std::count_if(first_frame, log.end(),
                          [](const auto& op) { return op.kind == Kind::write_window; }),
            5);
  // Frame after frame at the refresh rate: five retraces, five sixtieths of a second.
  EXPECT_EQ(run.host.now, retrace_clock::retrace_start(5));
}

// Which key events stop the show: only Esc as the most recent scan code at
// a stop test. Codes are delivered just before the numbered frame's test.
struct EscapeCase {
  const char* name;
  Script script;
  std::uint64_t stops_after;
};

void PrintTo(const EscapeCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class EscapeSemantics : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeSemantics, StopsOnlyWhileEscIsTheLastKeyEvent) {
  ShowRun run(GetParam().script);
  run.go();
  EXPECT_EQ(run.frames(), GetParam().stops_after);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EscapeSemantics,
    ::testing::Values(
        EscapeCase{"held", {{2, {0x01}}}, 2},
        EscapeCase{"pressed_and_released_between_tests", {{2, {0x01, 0x81}}, {6, {0x01}}}, 6},
        EscapeCase{"other_key_while_esc_held", {{2, {0x01, 0x1E}}, {4, {0x9E}}, {7, {0x01}}}, 7},
        EscapeCase{"other_keys_never_stop", {{1, {0x1E}}, {2, {0x9E, 0x39}}, {9, {0x01}}}, 9},
        EscapeCase{"key_repeat_of_esc", {{3, {0x01, 0x01, 0x01}}}, 3}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ShowSequence, ScreenShowsTheFieldFromRow409Column384) {
  ShowRun run(Script{{7, {escape_make_code}}});
  run.go();
  const std::uint8_t* screen = run.card.memory();
  const std::uint8_t* field = run.field->data();
  EXPECT_TRUE(std::equal(field, field + FireField::shown_size, screen + fire_start));
  // Row 409 is picture up to column 383 and fire from column 384 on.
  EXPECT_EQ(409 * 640 + 384, static_cast<int>(fire_start));
  // The bottom row shows field bytes 44,416..45,055.
  EXPECT_TRUE(std::equal(field + 44'416, field + 45'056, screen + 479 * 640));
  // The flames have arrived in the visible strip.
  EXPECT_TRUE(std::any_of(screen + fire_start, screen + 307'200, [](int b) { return b != 0; }));
}

TEST(ShowSequence, ARefusedModeSetEndsInTextModeWithoutDrawing) {
  ShowRun run(Script{});
  run.host.mode_available = false;
  run.go();
  EXPECT_EQ(run.end, ShowEnd::mode_unavailable);
  const auto& log = run.card.operations();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, Kind::set_vbe_mode);
  EXPECT_EQ(log[1].kind, Kind::set_text_mode);
}

}  // namespace
}  // namespace bbsad
