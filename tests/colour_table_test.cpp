#include "artwork/colour_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "artwork/upload_colour_table.h"
#include "platform/emulated/emulated_adapter.h"
#include "show/show_sequence.h"
#include "test_card_host.h"

namespace bbsad {
namespace {

struct Entry {
  int index;
  int red, green, blue;
};

class ColourTableEntries : public ::testing::TestWithParam<Entry> {};

TEST_P(ColourTableEntries, HoldTheirLevels) {
  const Entry e = GetParam();
  EXPECT_EQ(colour_table.red(e.index), e.red);
  EXPECT_EQ(colour_table.green(e.index), e.green);
  EXPECT_EQ(colour_table.blue(e.index), e.blue);
}

INSTANTIATE_TEST_SUITE_P(
    Listed, ColourTableEntries,
    ::testing::Values(Entry{0, 0, 0, 0}, Entry{1, 8, 0, 0}, Entry{7, 56, 0, 0}, Entry{8, 60, 0, 0},
                      Entry{9, 60, 4, 0}, Entry{16, 60, 32, 0}, Entry{23, 60, 60, 0},
                      Entry{24, 60, 60, 0}, Entry{25, 60, 60, 4}, Entry{39, 60, 60, 60},
                      Entry{40, 63, 63, 63}, Entry{191, 63, 63, 63}, Entry{192, 56, 0, 0},
                      Entry{194, 13, 0, 0}, Entry{215, 63, 0, 0}, Entry{216, 0, 0, 46},
                      Entry{217, 0, 0, 63}, Entry{218, 1, 1, 1}, Entry{219, 49, 0, 0},
                      Entry{228, 0, 0, 6}, Entry{229, 18, 18, 18}, Entry{235, 6, 0, 0},
                      Entry{236, 0, 0, 0}, Entry{239, 52, 52, 52}, Entry{240, 0, 0, 0},
                      Entry{255, 0, 0, 0}));

TEST(ColourTable, WhiteFrom40To191AndBlackFrom240) {
  for (int i = 40; i <= 191; ++i) {
    ASSERT_EQ(colour_table.red(i) + colour_table.green(i) + colour_table.blue(i), 3 * 63) << i;
  }
  for (int i = 240; i <= 255; ++i) {
    ASSERT_EQ(colour_table.red(i) + colour_table.green(i) + colour_table.blue(i), 0) << i;
  }
  for (const std::uint8_t level : colour_table.levels) ASSERT_LE(level, 63);
}

TEST(ColourTable, UploadFillsTheDacAndTheMonitorSeesEightBitLevels) {
  testing::ScriptedHost host;
  EmulatedAdapter card(host);
  upload_colour_table(card, colour_table);
  EXPECT_TRUE(std::equal(colour_table.levels, colour_table.levels + ColourTable::size, card.dac()));
  const auto rgb = card.palette_rgb();
  EXPECT_EQ(rgb[3 * 8], 243);    // 60 -> 243
  EXPECT_EQ(rgb[3 * 40], 255);   // 63 -> 255
  EXPECT_EQ(rgb[3 * 218], 4);    // 1 -> 4
  EXPECT_EQ(rgb[3 * 192], 227);  // 56 -> 227
}

// The committed picture's palette is the show's own table, so every host
// that builds it in shows the colours it always did.
TEST(ColourTable, TheBuiltInPictureBringsTheShowsOwnTable) {
  EXPECT_EQ(built_in_colour_table, colour_table);
}

// A picture's own colours reach the DAC by the same 769 operations: index 0,
// then 768 levels in table order.
TEST(ColourTable, StartUpUploadsThePicturesOwnColoursTheSameWay) {
  ColourTable own = colour_table;
  for (std::size_t i = 3 * ColourTable::fire_entries; i < ColourTable::size; ++i) {
    own.levels[i] = static_cast<std::uint8_t>(i % 61);
  }
  testing::ScriptedHost host;
  EmulatedAdapter card(host);
  card.log_operations(true);
  ASSERT_EQ(start_show(card, built_in_picture, own), StartUp::ready);
  const auto& log = card.operations();
  // After the mode set and the mode-information query.
  ASSERT_EQ(log[2], (CardOperation{CardOperation::Kind::write_dac_index, 0}));
  for (std::size_t i = 0; i < ColourTable::size; ++i) {
    ASSERT_EQ(log[3 + i], (CardOperation{CardOperation::Kind::write_dac_data, own.levels[i]})) << i;
  }
  EXPECT_EQ(log[3 + ColourTable::size].kind, CardOperation::Kind::set_window_position);
  EXPECT_TRUE(std::equal(own.levels, own.levels + ColourTable::size, card.dac()));
}

// The web page draws RGBA, the headless host's files hold RGB: on the
// picture's screen both must show every pixel in the same colour.
TEST(ColourTable, RgbaRenderingShowsTheSameColoursAsRgbAndIsOpaque) {
  testing::ScriptedHost host;
  EmulatedAdapter card(host);
  ASSERT_EQ(start_show(card, built_in_picture, built_in_colour_table), StartUp::ready);
  std::vector<std::uint8_t> rgb(EmulatedAdapter::visible_size * 3);
  std::vector<std::uint8_t> rgba(EmulatedAdapter::visible_size * 4);
  card.render_rgb(rgb.data());
  card.render_rgba(rgba.data());
  std::size_t coloured = 0;
  for (std::size_t i = 0; i < EmulatedAdapter::visible_size; ++i) {
    ASSERT_TRUE(std::equal(&rgb[3 * i], &rgb[3 * i + 3], &rgba[4 * i])) << "pixel " << i;
    ASSERT_EQ(rgba[4 * i + 3], 0xFF) << "pixel " << i;
    coloured += (rgb[3 * i] | rgb[3 * i + 1] | rgb[3 * i + 2]) != 0 ? 1 : 0;
  }
  EXPECT_GT(coloured, 0u);  // the picture is there, not a black screen
}

}  // namespace
}  // namespace bbsad
