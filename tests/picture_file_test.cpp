/*
 * Tests the PNG picture reader. Each file is made in memory by encode_png from a PngShape and a
 * pixel function, then read through decode into a Picture split into pieces and a ColourTable. A
 * good 640x480 8-bit palette file must land in the pieces pixel for pixel. A bad file must give an
 * error that begins with the file name and the problem. Entries 192 to 255 of the colour table
 * come from the file's palette, pixels in bank ends only give warnings, and a path that cannot be
 * opened gives the system's reason.
 */
#include "platform/files/picture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "png_fixture.h"

namespace bbsad {
namespace {

using testing::encode_png;
using testing::PngShape;

// Splits the row-major offset into a piece and a place in it, so x=252, y=102 is offset 65,532.
std::uint8_t pixel_at(const Picture& picture, std::size_t x, std::size_t y) {
  const std::size_t offset = y * 640 + x;
  return picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
}

// A few red strokes where the picture may have content, none of them in
// the four bytes at the end of a bank.
std::uint8_t sample_art(std::uint32_t x, std::uint32_t y) {
  // The strokes lie on diagonals where (x + y) % 17 < 3, in rows 30 to 399, with indices 194 to
  // 233. These indices are above the fire's entries 0 to 191, so a good file never breaks the fire
  // rules.
  const bool bank_end = (y * 640 + x) % Picture::piece_size >= Picture::piece_pixels;
  return (y >= 30 && y < 400 && (x + y) % 17 < 3 && !bank_end)
             ? static_cast<std::uint8_t>(194 + x % 40)
             : 0;
}

// Every expected message begins with "ad.png" because this is the name given to the reader.
PictureCheck decode(const std::vector<std::uint8_t>& bytes, Picture& picture,
                    ColourTable& colours) {
  return decode_picture(bytes.data(), bytes.size(), "ad.png", picture, colours);
}

// For tests that do not look at the colours; the zeroed table is only somewhere for the reader to
// write.
PictureCheck decode(const std::vector<std::uint8_t>& bytes, Picture& picture) {
  ColourTable colours{};
  return decode(bytes, picture, colours);
}

// The show's palette with entry 37 changed: a fire colour that is not the fire's.
std::vector<png_color> palette_with(std::size_t entry, png_color colour) {
  // Copies the show's palette and changes whichever entry is given, so each test can break one
  // chosen fire colour.
  auto palette = PngShape::show_palette();
  palette[entry] = colour;
  return palette;
}

// Both row orders must give the same pieces; with Adam7 the reader has to put all seven passes
// back together.
TEST(PictureFile, ReadsAGoodPictureIntoTheScreensBanks) {
  for (const bool interlaced : {false, true}) {
    auto picture = std::make_unique<Picture>();
    const auto bytes = encode_png(PngShape{.interlaced = interlaced}, sample_art);
    const PictureCheck check = decode(bytes, *picture);
    ASSERT_TRUE(check.ok()) << check.error;
    EXPECT_TRUE(check.warnings.empty());
    for (std::uint32_t y = 0; y < 480; y += 3) {
      for (std::uint32_t x = 0; x < 640; ++x) ASSERT_EQ(pixel_at(*picture, x, y), sample_art(x, y));
    }
    // Piece 4 ends with bytes past the frame, left 0.
    EXPECT_EQ(picture->pieces[4][65'535], 0);
  }
}

// One rejected file: the test's name, the bytes, and the text the error must start with.
struct BadPicture {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* message;
};

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// XOR with 0x55 changes four bits of one byte in the middle of a good file. The file keeps its
// full length, so the reader must report damage rather than an early end.
std::vector<std::uint8_t> flipped(std::vector<std::uint8_t> bytes, std::size_t at) {
  bytes[at] ^= 0x55;
  return bytes;
}

// Each case breaks one rule of a file that is otherwise sample_art as a default PngShape, so the
// expected message can only come from that rule.
std::vector<BadPicture> bad_pictures() {
  const auto good = encode_png(PngShape{}, sample_art);
  const std::string text = "P6 640 480 255\n";
  return {
      {"text", {text.begin(), text.end()}, "ad.png: not a PNG file"},
      {"empty", {}, "ad.png: not a PNG file"},
      {"truncated", cut(good, good.size() / 2), "ad.png: damaged PNG (the file ends too early)"},
      {"corrupt_data", flipped(good, good.size() / 2), "ad.png: damaged PNG"},
      {"too_small", encode_png(PngShape{.width = 320, .height = 200}, sample_art),
       "ad.png: is 320x200, not 640x480"},
      {"rgb", encode_png(PngShape{.colour_type = PNG_COLOR_TYPE_RGB}, sample_art),
       "ad.png: is RGB with 8-bit samples, not an 8-bit indexed (palette) PNG"},
      {"four_bit_palette", encode_png(PngShape{.bit_depth = 4}, sample_art),
       "ad.png: is indexed with 4-bit samples, not an 8-bit indexed (palette) PNG"},
      {"content_in_the_fire",
       encode_png(PngShape{},
                  [](std::uint32_t x, std::uint32_t y) {
                    // Offset 450 * 640 + 500 lies past the fire's start, so any non-zero index
                    // there is refused.
                    return static_cast<std::uint8_t>(x == 500 && y == 450 ? 9 : 0);
                  }),
       "ad.png: pixel at x=500, y=450 is index 9, but everything from row 409, column 384 on "
       "belongs to the fire and must be index 0"},
      {"fire_colour_changed",
       encode_png(PngShape{.palette = palette_with(37, {0x12, 0x34, 0x56})}, sample_art),
       "ad.png: palette entry 37 is #123456, not the fire's #F3F3D3: entries 0 to 191 are the "
       "fire's colours (bbsad-make-picture --from converts a picture with colours of its own)"},
      {"last_fire_colour_changed",
       encode_png(PngShape{.palette = palette_with(191, {0xFF, 0xFF, 0xFB})}, sample_art),
       "ad.png: palette entry 191 is #FFFFFB, not the fire's #FFFFFF"},
      {"palette_without_the_fire",
       encode_png(PngShape{.palette = std::vector<png_color>(16, png_color{9, 9, 9})}, sample_art),
       "ad.png: its palette has 16 entries, but needs the fire's 192: entries 0 to 191 are the "
       "fire's colours"},
      {"first_fire_pixel",
       encode_png(PngShape{},
                  [](std::uint32_t x, std::uint32_t y) {
                    // Offset 409 * 640 + 384 is the fire's first byte. Index 200 is a picture
                    // colour, but it is still refused there.
                    return static_cast<std::uint8_t>(x == 384 && y == 409 ? 200 : 0);
                  }),
       "ad.png: pixel at x=384, y=409 is index 200"},
  };
}

class PictureFileRejects : public ::testing::TestWithParam<BadPicture> {};

void PrintTo(const BadPicture& bad, std::ostream* out) {
  *out << bad.name;
}

TEST_P(PictureFileRejects, WithAMessageNamingTheProblem) {
  auto picture = std::make_unique<Picture>();
  const PictureCheck check = decode(GetParam().bytes, *picture);
  // rfind at position 0 tests for a prefix, so "ad.png: damaged PNG" accepts any detail the reader
  // adds after it.
  EXPECT_EQ(check.error.rfind(GetParam().message, 0), 0u) << check.error;
  // Nothing half-read is left for anyone to show.
  EXPECT_EQ(pixel_at(*picture, 17, 30), 0);
}

INSTANTIATE_TEST_SUITE_P(Bad, PictureFileRejects, ::testing::ValuesIn(bad_pictures()),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Entries 192..255 are the picture's own: read as the DAC's 6-bit levels
// (the top six bits), black past the end of a short palette.
TEST(PictureFile, BringsThePicturesOwnColoursForEntries192To255) {
  auto palette = PngShape::show_palette();
  palette[192] = {0x00, 0xFF, 0x00};  // green, which the show's table lacks
  palette[200] = {0x80, 0x40, 0xC3};
  palette.resize(230);  // entries 230..255 are not in the file
  auto picture = std::make_unique<Picture>();
  ColourTable colours{};
  const PictureCheck check =
      decode(encode_png(PngShape{.palette = palette}, sample_art), *picture, colours);
  ASSERT_TRUE(check.ok()) << check.error;
  // The first 192 entries, three levels each, must read back as the show's exact levels from their
  // 8-bit expansions.
  EXPECT_TRUE(std::equal(colours.levels, colours.levels + 3 * 192, colour_table.levels));
  EXPECT_EQ(colours.green(192), 63);
  EXPECT_EQ(colours.red(192) + colours.blue(192), 0);
  EXPECT_EQ(colours.red(200), 32);
  EXPECT_EQ(colours.green(200), 16);
  EXPECT_EQ(colours.blue(200), 48);
  // Entry 229 is the last one the file still holds, and it is unchanged from the show's palette,
  // so it reads back as the show's level.
  EXPECT_EQ(colours.red(229), colour_table.red(229));
  for (std::size_t entry = 230; entry < 256; ++entry) {
    ASSERT_EQ(colours.red(entry) + colours.green(entry) + colours.blue(entry), 0) << entry;
  }
}

TEST(PictureFile, KeepsTheShowsTableWhenThePaletteIsRefused) {
  auto picture = std::make_unique<Picture>();
  ColourTable colours{};
  const auto bytes = encode_png(PngShape{.palette = palette_with(5, {1, 2, 3})}, sample_art);
  EXPECT_FALSE(decode(bytes, *picture, colours).ok());
  // colours started zeroed, so this equality shows the reader fills in the show's table even when
  // it refuses the palette.
  EXPECT_EQ(colours, colour_table);
}

TEST(PictureFile, WarnsAboutPixelsThatNeverShow) {
  // Offset 65,532 (row 102, column 252) and 262,143 (row 409, column 383)
  // end banks: never written to the screen.
  auto picture = std::make_unique<Picture>();
  const auto bytes = encode_png(PngShape{}, [](std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>((x == 252 && y == 102) || (x == 383 && y == 409) ? 7 : 0);
  });
  const PictureCheck check = decode(bytes, *picture);
  ASSERT_TRUE(check.ok()) << check.error;
  ASSERT_EQ(check.warnings.size(), 2u);
  EXPECT_NE(check.warnings[0].find("x=252, y=102 is index 7 but will not show"), std::string::npos)
      << check.warnings[0];
  EXPECT_NE(check.warnings[1].find("x=383, y=409"), std::string::npos) << check.warnings[1];
}

TEST(PictureFile, NamesAFileItCannotRead) {
  auto picture = std::make_unique<Picture>();
  ColourTable colours{};
  const PictureCheck check = read_picture_file("/nonexistent/ad.png", *picture, colours);
  // The message is "cannot read", then the path, then the system's text for the failed open.
  EXPECT_EQ(check.error, "cannot read /nonexistent/ad.png: No such file or directory");
}

}  // namespace
}  // namespace bbsad
