// The DOS program's LZ4 decoder, run on the host, against liblz4's
// compressor: every kind of sequence the format has, and damaged blocks.
#include <gtest/gtest.h>
#include <lz4.h>
#include <lz4hc.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "adkit/dos_exe/payload_builder.h"
#include "artwork/picture.h"

namespace bbsad::dos {
namespace {

std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& input, int level) {
  std::vector<char> block(
      static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(input.size()))));
  const int size =
      LZ4_compress_HC(reinterpret_cast<const char*>(input.data()), block.data(),
                      static_cast<int>(input.size()), static_cast<int>(block.size()), level);
  EXPECT_GT(size, 0);
  return {block.begin(), block.begin() + size};
}

struct Input {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Input> inputs() {
  std::mt19937 engine(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> noise(65'532);  // literals only, with long length runs
  for (auto& b : noise) b = static_cast<std::uint8_t>(byte(engine));
  std::vector<std::uint8_t> runs;  // matches that overlap what they copy
  for (int k = 0; k < 300; ++k)
    runs.insert(runs.end(), static_cast<std::size_t>(k * 7 % 300 + 1),
                static_cast<std::uint8_t>(k));
  std::vector<std::uint8_t> pattern;  // short distances, long matches
  for (int k = 0; k < 65'532; ++k) pattern.push_back(static_cast<std::uint8_t>("abc"[k % 3]));
  std::vector<std::uint8_t> piece(built_in_picture.piece(1),
                                  built_in_picture.piece(1) + Picture::piece_pixels);
  return {{"one_byte", {42}},
          {"thirteen_bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
          {"zeros", std::vector<std::uint8_t>(65'532, 0)},
          {"noise", noise},
          {"runs", runs},
          {"pattern", pattern},
          {"picture_piece", piece}};
}

TEST(Lz4Block, DecodesWhatLiblz4CompressesAtEveryLevel) {
  for (const Input& input : inputs()) {
    for (const int level : {1, 9, LZ4HC_CLEVEL_MAX}) {
      std::vector<std::uint8_t> out;
      ASSERT_TRUE(decode_block_on_host(compressed(input.bytes, level).data(),
                                       compressed(input.bytes, level).size(), out))
          << input.name << " at level " << level;
      EXPECT_EQ(out, input.bytes) << input.name << " at level " << level;
    }
  }
}

TEST(Lz4Block, RefusesDamagedBlocks) {
  const std::vector<std::uint8_t> block = compressed(inputs()[4].bytes, LZ4HC_CLEVEL_MAX);
  std::vector<std::uint8_t> out;
  // Cut short: the last literals run past the end.
  EXPECT_FALSE(decode_block_on_host(block.data(), block.size() - 3, out));
  // A match reaching back before the output's start: literal 'x', distance 2.
  const std::vector<std::uint8_t> before_start = {0x10, 'x', 2, 0, 0x00};
  EXPECT_FALSE(decode_block_on_host(before_start.data(), before_start.size(), out));
  const std::vector<std::uint8_t> distance_zero = {0x10, 'x', 0, 0, 0x00};
  EXPECT_FALSE(decode_block_on_host(distance_zero.data(), distance_zero.size(), out));
  EXPECT_FALSE(decode_block_on_host(block.data(), 0, out));
}

}  // namespace
}  // namespace bbsad::dos
