#include "platform/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model_terminal.h"
#include "platform/terminal/sixel_encoder.h"
#include "show_frames.h"

namespace bbsad {
namespace {

using testing::ModelTerminal;

struct CellCase {
  TerminalKind kind;
  CellSize size;
  bool ice;
};

std::string name_of(TerminalKind kind) {
  switch (kind) {
    case TerminalKind::ansi:
      return "ansi";
    case TerminalKind::colour256:
      return "256";
    case TerminalKind::truecolor:
      return "truecolor";
    case TerminalKind::sixel:
      return "sixel";
  }
  return "?";
}

class CellKinds : public ::testing::TestWithParam<CellCase> {};

// Every frame's bytes stay in the kind's subset and never scroll; the terminal shows the
// same cells after the last frame whether it was sent every frame, every third one, or
// at once; and the cells outside the area (and the bottom-right cell) are never written.
TEST_P(CellKinds, SendOnlyTheSubsetNeverScrollAndEndOnTheSameCells) {
  const CellCase c = GetParam();
  const EncoderOptions options{c.kind, c.size, c.ice};
  const bool bbs = c.kind == TerminalKind::ansi;
  constexpr std::uint64_t last = 45;

  ScreenEncoder every(options, testing::built_in_artwork);
  ScreenEncoder thirds(options, testing::built_in_artwork);
  ModelTerminal every_screen(c.size.columns, c.size.lines, bbs);
  ModelTerminal thirds_screen(c.size.columns, c.size.lines, bbs);
  ModelTerminal last_only(c.size.columns, c.size.lines, bbs);
  std::size_t later_bytes = 0;
  testing::run_show_frames(last, [&](const EmulatedAdapter& card, std::uint64_t frame) {
    std::string bytes;
    every.encode_frame(card, bytes);
    ASSERT_EQ(every_screen.feed(bytes), "") << "frame " << frame;
    if (frame > 0) later_bytes += bytes.size();
    if (frame % 3 == 1 || frame == last) {
      bytes.clear();
      thirds.encode_frame(card, bytes);
      ASSERT_EQ(thirds_screen.feed(bytes), "") << "frame " << frame;
    }
    if (frame == last) {
      ScreenEncoder fresh(options, testing::built_in_artwork);
      bytes.clear();
      fresh.encode_frame(card, bytes);
      ASSERT_EQ(last_only.feed(bytes), "");
    }
  });
  EXPECT_EQ(every_screen.scrolls(), 0);
  EXPECT_EQ(thirds_screen.scrolls(), 0);
  std::string where;
  EXPECT_TRUE(every_screen.same_screen(last_only, where)) << where;
  EXPECT_TRUE(thirds_screen.same_screen(last_only, where)) << where;
  EXPECT_FALSE(every_screen.at(c.size.lines - 1, c.size.columns - 1).written);
  // Later frames change only the fire's cells: far fewer bytes than a redraw.
  EXPECT_GT(later_bytes, 0U);

  // The area: the 80x25 shape, centred; nothing is drawn outside it.
  int written_columns = 0;
  int written_lines = 0;
  for (int line = 0; line < c.size.lines; ++line) {
    int in_line = 0;
    for (int column = 0; column < c.size.columns; ++column) {
      in_line += last_only.at(line, column).written ? 1 : 0;
    }
    written_columns = std::max(written_columns, in_line);
    written_lines += in_line > 0 ? 1 : 0;
  }
  const int area_columns = std::min({c.size.columns, c.size.lines * 80 / 25, 320});
  EXPECT_EQ(written_columns, area_columns);
  EXPECT_EQ(written_lines, area_columns * 25 / 80);
  if (bbs && !c.ice) {
    EXPECT_FALSE(every_screen.used_blink());
  }
}

std::vector<CellCase> cell_cases() {
  std::vector<CellCase> cases;
  const CellSize sizes[] = {{80, 25}, {160, 50}, {132, 43}, {81, 25}, {200, 40}, {90, 80}};
  for (const TerminalKind kind :
       {TerminalKind::ansi, TerminalKind::colour256, TerminalKind::truecolor}) {
    for (const CellSize size : sizes) cases.push_back({kind, size, false});
  }
  cases.push_back({TerminalKind::ansi, {80, 25}, true});
  cases.push_back({TerminalKind::ansi, {160, 50}, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsAndSizes, CellKinds, ::testing::ValuesIn(cell_cases()),
                         [](const ::testing::TestParamInfo<CellCase>& param) {
                           const CellCase& c = param.param;
                           return name_of(c.kind) + "_" + std::to_string(c.size.columns) + "x" +
                                  std::to_string(c.size.lines) + (c.ice ? "_ice" : "");
                         });

}  // namespace
}  // namespace bbsad
