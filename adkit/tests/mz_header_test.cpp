/*
 * Tests make_mz_header and read_mz_header for the 32-byte, relocation-free DOS MZ header these
 * EXEs use. MzHeaderSizes checks each header word against page counts and extra memory worked out
 * from an ImageLayout of file bytes, memory bytes, entry, stack top and code paragraphs.
 * MzHeaderErrors checks the message for each layout the maker refuses. The reading tests check a
 * header round trip and the reader's messages for foreign or cut files.
 */
#include "adkit/dos_exe/mz_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace bbsad::dos {
namespace {

// Header words are little-endian 16-bit values at the given byte offset.
unsigned word(const MzHeader& header, std::size_t offset) {
  return unsigned{header.bytes[offset]} | (unsigned{header.bytes[offset + 1]} << 8U);
}

struct LayoutCase {
  const char* name;
  ImageLayout layout;
  unsigned last_page_bytes;
  unsigned pages;
  unsigned extra_paragraphs;
};

class MzHeaderSizes : public testing::TestWithParam<LayoutCase> {};

TEST_P(MzHeaderSizes, CountPagesAndExtraMemoryFromTheLayout) {
  const LayoutCase& c = GetParam();
  const MzHeader header = make_mz_header(c.layout);
  ASSERT_EQ(header.error, "");
  EXPECT_EQ(header.bytes[0], 'M');
  EXPECT_EQ(header.bytes[1], 'Z');
  // MZ counts the file, header included, in 512-byte pages, storing the bytes in the last page (0
  // for a full one) at 0x02 and the page count at 0x04.
  EXPECT_EQ(word(header, 0x02), c.last_page_bytes);
  EXPECT_EQ(word(header, 0x04), c.pages);
  EXPECT_EQ(word(header, 0x06), 0u) << "no relocations";
  EXPECT_EQ(word(header, 0x08), 2u) << "a 32-byte header";
  // The minimum extra paragraphs beyond the stored image: memory bytes less file bytes, rounded up
  // to 16.
  EXPECT_EQ(word(header, 0x0A), c.extra_paragraphs);
  // SS and CS both hold code_paragraphs, so the code runs in the segment just past the picture,
  // with SP and IP taken from the layout.
  EXPECT_EQ(word(header, 0x0E), c.layout.code_paragraphs) << "SS: the code's segment";
  EXPECT_EQ(word(header, 0x10), c.layout.stack_top);
  EXPECT_EQ(word(header, 0x14), c.layout.entry);
  EXPECT_EQ(word(header, 0x16), c.layout.code_paragraphs) << "CS: the code's segment";
  // 0x1C is the relocation table's offset, just past the standard header fields.
  EXPECT_EQ(word(header, 0x18), 0x1Cu);
}

// For stack_beyond_the_file, 32 + 49,344 = 49,376 bytes give 97 pages with 224 bytes in the last,
// and 53,440 - 49,344 = 4,096 bytes make 256 paragraphs; for picture_ahead_of_the_code, 30,232
// bytes give 60 pages with 24 in the last, and 158,272 - 30,200 = 128,072 bytes round up to 8,005
// paragraphs.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MzHeaderSizes,
    testing::Values(
        // 32 + 480 bytes fill exactly one page: the last page is whole (0).
        LayoutCase{"one_whole_page", {480, 480, 0, 480}, 0, 1, 0},
        // One byte more starts a second page holding one byte.
        LayoutCase{"one_byte_into_a_page", {481, 482, 0, 482}, 1, 2, 1},
        // A stack beyond the stored bytes is extra memory, rounded up to paragraphs.
        LayoutCase{"stack_beyond_the_file",
                   {49'344, 53'440, 0, 53'440},
                   (32 + 49'344) % 512,
                   (32 + 49'344 + 511) / 512,
                   256},
        // The picture beyond 64 KiB: everything stored, the stack below it.
        LayoutCase{"picture_beyond_64k", {393'216, 393'216, 0, 0xFFF0}, 32, 769, 0},
        // A compressed picture of 1,700 paragraphs ahead of 3,000 bytes of
        // code, whose segment and the buffer after it need 128 KiB.
        LayoutCase{"picture_ahead_of_the_code",
                   {27'200 + 3'000, 27'200 + 0x20000, 0, 0xF000, 1'700},
                   (32 + 30'200) % 512,
                   (32 + 30'200 + 511) / 512,
                   (0x20000 - 3'000 + 15) / 16}),
    [](const testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

// Each bad layout is paired with a phrase its error must contain.
struct BadLayout {
  const char* name;
  ImageLayout layout;
  const char* names;  // what the error must mention
};

class MzHeaderErrors : public testing::TestWithParam<BadLayout> {};

TEST_P(MzHeaderErrors, NameWhatIsWrong) {
  const MzHeader header = make_mz_header(GetParam().layout);
  EXPECT_NE(header.error.find(GetParam().names), std::string::npos) << header.error;
}

// The last two cases put the code 250 paragraphs (4,000 bytes) in: an entry of 100 is then byte
// 4,100 of a 4,096-byte file, and a stack top of 4,200 reaches 8,200 against 8,192 bytes of
// memory; the other stack cases require an even, nonzero top within the image and below 64 KiB.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MzHeaderErrors,
    testing::Values(
        BadLayout{"empty", {0, 16, 0, 16}, "empty"},
        BadLayout{"memory_below_file", {4096, 4000, 0, 4000}, "smaller than the binary"},
        BadLayout{"too_big", {4096, largest_memory_image + 16, 0, 4096}, "conventional memory"},
        BadLayout{"entry_past_file", {4096, 4096, 4096, 4096}, "entry point"},
        BadLayout{"entry_past_64k", {70'000, 70'000, 0x10000, 4096}, "entry point"},
        BadLayout{"odd_stack", {4096, 8192, 0, 4097}, "stack top"},
        BadLayout{"zero_stack", {4096, 8192, 0, 0}, "stack top"},
        BadLayout{"stack_past_image", {4096, 8192, 0, 8194}, "stack top"},
        BadLayout{"stack_past_64k", {4096, 100'000, 0, 0x10000}, "stack top"},
        BadLayout{"entry_past_file_after_the_picture", {4096, 8192, 100, 4096, 250}, "entry point"},
        BadLayout{"stack_past_image_after_the_picture", {4096, 8192, 0, 4200, 250}, "stack top"}),
    [](const testing::TestParamInfo<BadLayout>& param) { return param.param.name; });

// A template's header is read back into the layout it was made from.
TEST(MzHeaderReading, GivesBackTheLayout) {
  // A picture of 1,700 paragraphs ahead of the code and a nonzero entry, so every field must
  // really come back from the header rather than from a default.
  const ImageLayout layout{30'208, 27'200 + 0x20000, 0x12, 0xF000, 1'700};
  const MzHeader header = make_mz_header(layout);
  ASSERT_EQ(header.error, "");
  std::vector<std::uint8_t> exe(header.bytes.begin(), header.bytes.end());
  // The file is sized to exactly header plus file_bytes, matching the page count, since a shorter
  // file is reported as "shorter".
  exe.resize(mz_header_size + layout.file_bytes);
  const ReadMz read = read_mz_header(exe.data(), exe.size());
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.layout.file_bytes, layout.file_bytes);
  EXPECT_EQ(read.layout.memory_bytes, layout.memory_bytes);
  EXPECT_EQ(read.layout.entry, layout.entry);
  EXPECT_EQ(read.layout.stack_top, layout.stack_top);
  EXPECT_EQ(read.layout.code_paragraphs, layout.code_paragraphs);
}

TEST(MzHeaderReading, NamesWhatIsWrong) {
  const MzHeader header = make_mz_header({4096, 8192, 0, 4096});
  std::vector<std::uint8_t> exe(header.bytes.begin(), header.bytes.end());
  exe.resize(mz_header_size + 4096);
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    std::size_t size;
    const char* names;
  };
  // A relocation count of 1, or an SS of 1 against a CS of 0, marks another kind of EXE; one byte
  // less than the pages claim is "shorter"; 20 bytes, less than the 32-byte header, read as no MZ
  // header; the last two cases rewrite the 'M' already there, leaving the bytes unchanged.
  for (const Case& c : {Case{"not_mz", 0, 'X', exe.size(), "no MZ header"},
                        Case{"relocations", 0x06, 1, exe.size(), "another kind"},
                        Case{"segments_differ", 0x0E, 1, exe.size(), "another kind"},
                        Case{"truncated", 0, 'M', exe.size() - 1, "shorter"},
                        Case{"header_only_part", 0, 'M', 20, "no MZ header"}}) {
    std::vector<std::uint8_t> bad = exe;
    bad[c.offset] = c.value;
    const ReadMz read = read_mz_header(bad.data(), c.size);
    EXPECT_NE(read.error.find(c.names), std::string::npos) << c.name << ": " << read.error;
  }
}

}  // namespace
}  // namespace bbsad::dos
