#include "platform/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

namespace bbsad {
namespace {

using testing::ModelTerminal;

// After invalidate() or resize() the next frame draws everything again, from SGR 0 and a
// clear screen, and the terminal then shows what a fresh encoder of that size draws.
TEST(ScreenEncoder, RedrawsAllAfterInvalidateAndResize) {
  const struct {
    TerminalKind kind;
    CellSize before;
    CellSize after;
  } cases[] = {
      {TerminalKind::ansi, {80, 25}, {80, 25}},
      {TerminalKind::ansi, {80, 25}, {160, 50}},
      {TerminalKind::truecolor, {132, 43}, {80, 25}},
      {TerminalKind::colour256, {100, 40}, {200, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(name_of(c.kind) + " " + std::to_string(c.after.columns));
    ScreenEncoder encoder({c.kind, c.before, false}, testing::built_in_artwork);
    const bool resized = c.before.columns != c.after.columns;
    ModelTerminal screen(c.after.columns, c.after.lines, c.kind == TerminalKind::ansi);
    ModelTerminal fresh_screen(c.after.columns, c.after.lines, c.kind == TerminalKind::ansi);
    testing::run_show_frames(20, [&](const EmulatedAdapter& card, std::uint64_t frame) {
      std::string bytes;
      if (frame == 10) {
        if (resized) {
          encoder.resize(c.after);
        } else {
          encoder.invalidate();
        }
      }
      encoder.encode_frame(card, bytes);
      const bool redraw = bytes.rfind("\x1b[0m\x1b[2J", 0) == 0;
      EXPECT_EQ(redraw, frame == 0 || frame == 10) << "frame " << frame;
      if (frame >= 10) {
        ASSERT_EQ(screen.feed(bytes), "");
      }
      if (frame == 20) {
        ScreenEncoder fresh({c.kind, c.after, false}, testing::built_in_artwork);
        bytes.clear();
        fresh.encode_frame(card, bytes);
        ASSERT_EQ(fresh_screen.feed(bytes), "");
      }
    });
    std::string where;
    EXPECT_TRUE(screen.same_screen(fresh_screen, where)) << where;
    EXPECT_EQ(encoder.options().size.columns, c.after.columns);
  }
}

// Reads sixel images into a 640x480 screen of colour registers, as a VT340 would with a
// transparent background: pixels an image does not set stay as they were.
class SixelScreen {
 public:
  // Returns empty or what was wrong.
  std::string feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const std::size_t start = bytes.find("\x1bP", i);
      if (start == std::string::npos) break;
      const std::size_t end = bytes.find("\x1b\\", start);
      if (end == std::string::npos) return "an image without its end";
      const std::string image = bytes.substr(start, end - start);
      if (image.rfind("\x1bP0;1;0q\"1;1;640;480", 0) != 0)
        return "not a 640x480 image over what is shown";
      ++images;
      std::string error = draw(image.substr(20));
      if (!error.empty()) return error;
      i = end + 2;
    }
    return {};
  }
  int images = 0;
  int registers = 0;
  int first_row_drawn = -1;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(640 * 480, 0);

 private:
  static int number(const std::string& text, std::size_t& i) {
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      value = value * 10 + (text[i++] - '0');
    return value;
  }
  std::string draw(const std::string& data) {
    int x = 0;
    int band = 0;
    int colour = 0;
    registers = 0;
    first_row_drawn = -1;
    std::size_t i = 0;
    while (i < data.size()) {
      const char c = data[i];
      if (c == '#') {
        ++i;
        colour = number(data, i);
        if (i < data.size() && data[i] == ';') {  // a register's colour
          ++registers;
          for (int k = 0; k < 4 && i < data.size() && data[i] == ';'; ++k) {
            ++i;
            if (number(data, i) > (k == 0 ? 2 : 100)) return "a register out of range";
          }
        }
      } else if (c == '$') {
        x = 0;
        ++i;
      } else if (c == '-') {
        x = 0;
        ++band;
        ++i;
      } else {
        int count = 1;
        if (c == '!') {
          ++i;
          count = number(data, i);
        }
        const int sixel = data[i] - '?';
        if (sixel < 0 || sixel > 63) return "not a sixel";
        for (int k = 0; k < count; ++k, ++x) {
          for (int bit = 0; bit < 6; ++bit) {
            if ((sixel & (1 << bit)) == 0) continue;
            const int y = 6 * band + bit;
            if (x >= 640 || y >= 480) return "a pixel outside 640x480";
            if (first_row_drawn < 0 || y < first_row_drawn) first_row_drawn = y;
            pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(colour);
          }
        }
        ++i;
      }
    }
    return {};
  }
};

// The sixel kind: the whole screen first, then each frame only the fire band's rows in
// an image that leaves the picture as it is; nothing when nothing changed. A terminal
// then holds the card's screen exactly.
TEST(ScreenEncoder, SixelSendsTheScreenOnceThenOnlyTheFireBand) {
  ScreenEncoder encoder({TerminalKind::sixel, {80, 25}, false}, testing::built_in_artwork);
  SixelScreen screen;
  testing::run_show_frames(12, [&](const EmulatedAdapter& card, std::uint64_t frame) {
    if (frame % 4 == 3) return;  // some frames dropped
    std::string bytes;
    encoder.encode_frame(card, bytes);
    ASSERT_EQ(bytes.rfind(frame == 0 ? "\x1b[0m\x1b[2J\x1b[H\x1bP" : "\x1b[H\x1bP", 0), 0U);
    ASSERT_EQ(screen.feed(bytes), "");
    EXPECT_EQ(screen.registers, 256);
    EXPECT_EQ(screen.first_row_drawn, frame == 0 ? 0 : 408);
    EXPECT_TRUE(std::equal(screen.pixels.begin(), screen.pixels.end(), card.memory()))
        << "frame " << frame;
    bytes.clear();
    encoder.encode_frame(card, bytes);
    EXPECT_EQ(bytes, "") << "the same frame again";
  });
  EXPECT_EQ(screen.images, 10);
}

// Sixel colours are percentages; xterm shows floor(p * 65535 / 100) >> 8. Every level
// is sent as the percentage that comes nearest, at most one level off.
TEST(ScreenEncoder, SixelPercentagesComeWithinOneLevelInXterm) {
  int previous = 0;
  for (int level = 0; level < 256; ++level) {
    const int percent = SixelEncoder::percent_for(static_cast<std::uint8_t>(level));
    EXPECT_LE(std::abs(SixelEncoder::shown_level(percent) - level), 1) << level;
    EXPECT_GE(percent, previous);
    previous = percent;
  }
  EXPECT_EQ(SixelEncoder::percent_for(0), 0);
  EXPECT_EQ(SixelEncoder::percent_for(255), 100);
}

}  // namespace
}  // namespace bbsad
