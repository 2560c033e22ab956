// The picture's payload and the EXE made from a template and a payload.
#include "adkit/dos_exe/dos_ad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "adkit/dos_exe/mz_header.h"
#include "adkit/dos_exe/payload_builder.h"
#include "artwork/picture.h"
#include "platform/dos/picture_payload.h"

namespace bbsad::dos {
namespace {

// Builds the value from the highest byte down, so bytes {0x34, 0x12} at `at` with size 2 give
// 0x1234; callers keep at + size within bytes.
std::uint32_t little_endian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

TEST(PicturePayload, HoldsTheColoursAndEachPieceDecodesBack) {
  ColourTable colours = built_in_colour_table;
  // Levels are three per colour, so colour 200 starts at 600, inside the 576 to 767 span the
  // payload copies, and the memcmp below would catch a payload built from the built-in table
  // instead.
  colours.levels[3 * 200] = 17;  // a colour of the picture's own
  const Payload payload = make_picture_payload(built_in_picture, colours);
  ASSERT_EQ(payload.error, "");
  const std::vector<std::uint8_t>& bytes = payload.bytes;
  EXPECT_EQ(little_endian(bytes, 20, 2), picture_colour_bytes);
  EXPECT_EQ(little_endian(bytes, 22, 2), sizeof(PayloadHeader));
  EXPECT_EQ(0, std::memcmp(bytes.data() + 24, colours.levels + 576, 192));
  // Pieces follow the 24-byte header and the 192 colour bytes in index order, each as long as its
  // four-byte size field at 4 * index.
  std::size_t at = 24 + 192;
  for (std::uint16_t index = 0; index < Picture::piece_count; ++index) {
    const std::uint32_t size = little_endian(bytes, 4 * index, 4);
    if (index == 4) {
      EXPECT_EQ(size, 0u) << "the fire's bank is all zero and stored as nothing";
      continue;
    }
    std::vector<std::uint8_t> piece;
    ASSERT_TRUE(decode_block_on_host(bytes.data() + at, size, piece)) << "piece " << index;
    ASSERT_EQ(piece.size(), Picture::piece_pixels);
    EXPECT_EQ(0, std::memcmp(piece.data(), built_in_picture.piece(index), piece.size()))
        << "piece " << index;
    at += size;
  }
  // The pieces fill the rest exactly, with nothing after the last one.
  EXPECT_EQ(at, bytes.size());
}

// Layout fields are file bytes, memory bytes, entry, stack top and code paragraphs; a nonzero
// code_paragraphs marks an image that already has a picture ahead of its code, and the body bytes
// i * 7, cut to a byte, make a shifted copy detectable.
std::vector<std::uint8_t> template_exe(std::uint16_t code_paragraphs = 0) {
  const ImageLayout layout{3'000 + 16u * code_paragraphs, 0x20000 + 16u * code_paragraphs, 0x10,
                           0xF000, code_paragraphs};
  const MzHeader header = make_mz_header(layout);
  std::vector<std::uint8_t> exe(header.bytes.begin(), header.bytes.end());
  for (std::uint32_t i = 0; i < layout.file_bytes; ++i)
    exe.push_back(static_cast<std::uint8_t>(i * 7));
  return exe;
}

TEST(DosAd, PutsThePayloadBeforeTheCodeOnAParagraph) {
  const std::vector<std::uint8_t> code = template_exe();
  const std::vector<std::uint8_t> payload(100, 0xAB);
  const DosAd ad = make_dos_ad(code, payload);
  ASSERT_EQ(ad.error, "");
  const ReadMz read = read_mz_header(ad.exe.data(), ad.exe.size());
  ASSERT_EQ(read.error, "");
  // 100 bytes round up to 7 paragraphs of 16, which is 112 bytes, so every later offset grows by
  // 112.
  EXPECT_EQ(read.layout.code_paragraphs, 7) << "100 bytes take 7 paragraphs";
  EXPECT_EQ(read.layout.entry, 0x10u);
  EXPECT_EQ(read.layout.stack_top, 0xF000u);
  EXPECT_EQ(read.layout.file_bytes, 112u + 3'000u);
  EXPECT_GE(read.layout.memory_bytes, 112u + 0x20000u) << "the code's segment and the buffer";
  EXPECT_EQ(ad.exe.size(), mz_header_size + 112 + 3'000);
  // The payload sits right after the 32-byte header, and the template's code, without its own
  // header, follows at 32 + 112.
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), ad.exe.begin() + 32));
  EXPECT_EQ(ad.exe[32 + 100], 0) << "padding up to the code's paragraph";
  EXPECT_TRUE(std::equal(code.begin() + 32, code.end(), ad.exe.begin() + 32 + 112));
}

TEST(DosAd, RefusesWhatIsNoTemplate) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> code;
    const char* names;
  };
  // template_exe(5) writes a header with code_paragraphs 5, which the maker refuses; 64 'x' bytes
  // carry no MZ signature.
  for (const Case& c : {Case{"an_ad", template_exe(5), "already carries a picture"},
                        Case{"not_an_exe", std::vector<std::uint8_t>(64, 'x'), "no MZ header"}}) {
    const DosAd ad = make_dos_ad(c.code, std::vector<std::uint8_t>(100));
    EXPECT_NE(ad.error.find(c.names), std::string::npos) << c.name << ": " << ad.error;
    EXPECT_TRUE(ad.exe.empty()) << c.name;
  }
}

}  // namespace
}  // namespace bbsad::dos
