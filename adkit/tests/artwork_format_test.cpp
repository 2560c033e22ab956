// Artwork's format told by its first bytes, and a JPEG's frame header read
// before GdkPixbuf decodes anything.
#include "adkit/import/artwork_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(ArtworkFormat, IsToldByTheFirstBytes) {
  // bytes_of keeps the NULs that a plain string would stop at.
  // NOLINTBEGIN(bugprone-string-literal-with-embedded-nul)
  const struct {
    std::vector<std::uint8_t> start;
    bbsad::ArtworkFormat format;
  } cases[] = {
      {bytes_of("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"), bbsad::ArtworkFormat::png},
      {bytes_of("\xFF\xD8\xFF\xE0"), bbsad::ArtworkFormat::jpeg},
      {bytes_of("GIF87a"), bbsad::ArtworkFormat::gif},
      {bytes_of("GIF89a\x01\x00"), bbsad::ArtworkFormat::gif},
      {bytes_of("BM\x36\x00"), bbsad::ArtworkFormat::bmp},
      {bytes_of("\x89PNG\r\n\x1A"), bbsad::ArtworkFormat::unknown},  // cut short
      {bytes_of("GIF88a"), bbsad::ArtworkFormat::unknown},
      {bytes_of("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), bbsad::ArtworkFormat::unknown},
      {bytes_of("II*\0"), bbsad::ArtworkFormat::unknown},     // TIFF
      {bytes_of("\0\0\1\0"), bbsad::ArtworkFormat::unknown},  // ICO
      {{}, bbsad::ArtworkFormat::unknown},
  };
  // NOLINTEND(bugprone-string-literal-with-embedded-nul)
  for (const auto& [start, format] : cases) {
    EXPECT_EQ(bbsad::artwork_format_of(start.data(), start.size()), format)
        << std::string(start.begin(), start.end());
  }
  EXPECT_STREQ(bbsad::loader_name(bbsad::ArtworkFormat::jpeg), "jpeg");
  EXPECT_EQ(bbsad::loader_name(bbsad::ArtworkFormat::unknown), nullptr);
}

// SOI, an APP0 to skip, then a frame header of the given marker: 1000 rows
// of 3000 columns, with the components' sampling bytes.
std::vector<std::uint8_t> jpeg_header(std::uint8_t marker,
                                      const std::vector<std::uint8_t>& sampling) {
  std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xFF};
  const auto length = static_cast<std::uint8_t>(8 + 3 * sampling.size());
  for (std::uint8_t byte : {std::uint8_t{0xFF}, marker, std::uint8_t{0}, length, std::uint8_t{8},
                            std::uint8_t{0x03}, std::uint8_t{0xE8}, std::uint8_t{0x0B},
                            std::uint8_t{0xB8}, static_cast<std::uint8_t>(sampling.size())}) {
    bytes.push_back(byte);
  }
  for (std::size_t k = 0; k < sampling.size(); ++k) {
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(k + 1), sampling[k], 0});
  }
  return bytes;
}

TEST(JpegFrame, SaysSizeSamplingAndWhetherProgressive) {
  const struct {
    std::vector<std::uint8_t> sampling;
    double samples;
    std::uint8_t marker;
    bool progressive;
  } cases[] = {
      {{0x22, 0x11, 0x11}, 1.5, 0xC0, false},  // baseline, chroma halved both ways
      {{0x11, 0x11, 0x11}, 3, 0xC1, false},    // extended sequential, full colour
      {{0x11, 0x11, 0x11}, 3, 0xC2, true},     // progressive
      {{0x21, 0x11, 0x11}, 2, 0xC2, true},     // chroma halved across
      {{0x11}, 1, 0xC2, true},                 // grey
      {{0x11, 0x11, 0x11}, 3, 0xCA, true},     // progressive, arithmetic coding
  };
  for (const auto& [sampling, samples, marker, progressive] : cases) {
    const auto bytes = jpeg_header(marker, sampling);
    const bbsad::JpegFrame frame = bbsad::jpeg_frame(bytes.data(), bytes.size());
    SCOPED_TRACE(marker);
    ASSERT_TRUE(frame.found);
    EXPECT_EQ(frame.width, 3000);
    EXPECT_EQ(frame.height, 1000);
    EXPECT_EQ(frame.progressive, progressive);
    EXPECT_DOUBLE_EQ(frame.samples_per_pixel, samples);
  }
}

TEST(JpegFrame, IsNotFoundInDamagedHeaders) {
  const auto whole = jpeg_header(0xC2, {0x11, 0x11, 0x11});
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    EXPECT_FALSE(bbsad::jpeg_frame(whole.data(), cut).found) << cut;
  }
  auto huffman_table = whole;
  huffman_table[whole.size() - 18] = 0xC4;  // DHT, not a frame
  EXPECT_FALSE(bbsad::jpeg_frame(huffman_table.data(), huffman_table.size()).found);
  auto no_marker = whole;
  no_marker[2] = 0x00;
  EXPECT_FALSE(bbsad::jpeg_frame(no_marker.data(), no_marker.size()).found);
}

}  // namespace

namespace {

TEST(GifFrames, ReachAsFarAsTheFurthestFrame) {
  // A 6x4 screen, no colour table, then: a comment extension, a stray byte,
  // a 2x2 frame at (1,1), a 300x9 frame at (10,0) with a local table, the
  // trailer, and a frame after it that is never read.
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 6, 0, 4, 0, 0x00, 0, 0};
  gif.insert(gif.end(), {0x21, 0xFE, 2, 'h', 'i', 0, 0x7F});
  gif.insert(gif.end(), {0x2C, 1, 0, 1, 0, 2, 0, 2, 0, 0x00, 2, 1, 0x44, 0});
  gif.insert(gif.end(), {0x2C, 10, 0, 0, 0, 0x2C, 1, 9, 0, 0x80, 1, 2, 3, 4, 5, 6, 2, 0});
  gif.insert(gif.end(), {0x3B, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0});
  const bbsad::GifFrames frames = bbsad::gif_frames(gif.data(), gif.size());
  EXPECT_EQ(frames.widest, 310);
  EXPECT_EQ(frames.tallest, 9);
  // Cut inside the second frame's data: only the first counts.
  const bbsad::GifFrames cut = bbsad::gif_frames(gif.data(), 20 + 14 + 4);
  EXPECT_EQ(cut.widest, 3);
  EXPECT_EQ(cut.tallest, 3);
}

TEST(BmpHeader, PixelsStartWithinTheFile) {
  std::vector<std::uint8_t> bmp(70, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 54;  // the pixels start after both headers
  bmp[14] = 40;  // the usual info header
  EXPECT_EQ(bbsad::bmp_header_problem(bmp.data(), bmp.size()), "");
  bmp[10] = 71;
  EXPECT_NE(bbsad::bmp_header_problem(bmp.data(), bmp.size()).find("byte 71, past the file's end"),
            std::string::npos);
  bmp[10] = 54;
  bmp[17] = 0x10;  // an info header of 256 MiB
  EXPECT_NE(bbsad::bmp_header_problem(bmp.data(), bmp.size()).find("longer than the file"),
            std::string::npos);
  EXPECT_NE(bbsad::bmp_header_problem(bmp.data(), 17).find("cut short"), std::string::npos);
}

}  // namespace
