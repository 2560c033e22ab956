// The DOS program's LZMA decoder (lzma_decoder.S, assembled here for 32
// bits from the same source) on streams that liblzma writes, through its
// command-line tool xz: with the ads' own settings and with liblzma's fast
// and default encoders; on the picture, noise, and inputs made for every
// kind of match, in parts of 64 KiB as the program decodes its pieces; and
// on damaged streams, which must be reported and must never make it write
// outside its ring. A 32-bit program without GoogleTest, which has no
// 32-bit build in Debian.
#include "platform/dos/lzma_decoder.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "artwork/picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t ring_bytes = 0x10000;
constexpr std::uint8_t guard = 0xA5;

int failures = 0;

void fail(const std::string& what) {
  if (++failures <= 10) std::printf("FAIL: %s\n", what.c_str());
}

Bytes noise(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(engine());
  return bytes;
}

std::string scratch;

// xz's raw LZMA1 with the decoder's settings: lc=0, lp=0, pb=0.
Bytes compressed(const Bytes& input, const std::string& options) {
  const std::string raw = scratch + "/input";
  const std::string packed = scratch + "/input.lzma";
  FILE* file = std::fopen(raw.c_str(), "wb");
  if (file == nullptr) return {};
  std::fwrite(input.data(), 1, input.size(), file);
  std::fclose(file);
  const std::string command = "xz --format=raw --lzma1=" + options + ",lc=0,lp=0,pb=0 --stdout '" +
                              raw + "' > '" + packed + "'";
  if (std::system(command.c_str()) != 0) {
    fail("xz failed: " + command);
    return {};
  }
  Bytes stream;
  file = std::fopen(packed.c_str(), "rb");
  for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;)
    stream.push_back(static_cast<std::uint8_t>(c));
  if (file != nullptr) std::fclose(file);
  return stream;
}

// The ring between two guard areas of its own size.
std::uint8_t area[3 * ring_bytes];
std::uint8_t* const ring = area + ring_bytes;

struct Decoded {
  Bytes bytes;
  bool damaged = false;
  bool outside = false;  // a guard byte changed
};

// Decodes `count` bytes in parts of 64 KiB, as the program does. The
// stream lies in zeros, so a damaged one that reads on past its end reads
// no further than this test's own memory.
Decoded decode(const Bytes& stream, std::size_t count) {
  Bytes padded = stream;
  padded.resize(stream.size() + 256 * 1024, 0);
  std::memset(area, guard, sizeof area);
  bbsad_lzma_start(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(padded.data())),
                   static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ring)));
  Decoded result;
  while (result.bytes.size() < count) {
    const std::size_t n = std::min(ring_bytes, count - result.bytes.size());
    result.damaged = bbsad_lzma_decode(static_cast<std::uint32_t>(n)) != 0 || result.damaged;
    result.bytes.insert(result.bytes.end(), ring, ring + n);
    for (std::size_t i = 0; i < ring_bytes; ++i) {
      if (area[i] != guard || area[2 * ring_bytes + i] != guard) result.outside = true;
    }
    if (result.bytes.size() == n && n < ring_bytes && ring[n] != guard) result.outside = true;
  }
  return result;
}

struct Input {
  const char* name;
  Bytes bytes;
};

std::vector<Input> inputs() {
  Bytes runs;  // matches that overlap what they copy
  for (int k = 0; k < 300; ++k)
    runs.insert(runs.end(), static_cast<std::size_t>(k * 7 % 300 + 1),
                static_cast<std::uint8_t>(k));
  Bytes pattern;  // the repeated distances
  for (int k = 0; k < 70'000; ++k) pattern.push_back(static_cast<std::uint8_t>("abcab"[k % 5]));
  // 40,000 bytes of noise four times over: long matches that start before
  // the ring's start (they wrap to its end) and run on from one 64 KiB
  // part into the next.
  Bytes repeats;
  const Bytes block = noise(40'000, 3);
  for (int k = 0; k < 4; ++k) repeats.insert(repeats.end(), block.begin(), block.end());
  // 65,536 bytes of noise twice: matches at the farthest distance the ring
  // holds, which reads the byte about to be replaced.
  Bytes farthest = noise(ring_bytes, 4);
  farthest.insert(farthest.end(), farthest.begin(), farthest.end());
  // Matched literals: a pattern with a byte changed here and there.
  Bytes near_repeats;
  for (int k = 0; k < 50'000; ++k)
    near_repeats.push_back(static_cast<std::uint8_t>(k % 97 == 0 ? k * 31 : k % 13));
  const auto* picture = reinterpret_cast<const std::uint8_t*>(bbsad::built_in_picture.pieces);
  return {{"empty", {}},
          {"one byte", {42}},
          {"thirteen bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
          {"zeros", Bytes(200'000, 0)},
          {"noise", noise(70'000, 7)},
          {"runs", runs},
          {"pattern", pattern},
          {"repeats", repeats},
          {"farthest", farthest},
          {"near repeats", near_repeats},
          {"picture", Bytes(picture, picture + 4 * bbsad::Picture::piece_size)}};
}

void check_liblzma_streams() {
  // The ads' own settings (bbsad-make-dos-exe), liblzma's fastest encoder
  // and its default.
  const char* const encoders[] = {"preset=9,dict=64KiB,nice=273", "preset=0,dict=64KiB",
                                  "preset=6,dict=64KiB"};
  for (const Input& input : inputs()) {
    for (const char* encoder : encoders) {
      const std::string what = std::string(input.name) + " by " + encoder;
      const Bytes stream = compressed(input.bytes, encoder);
      const Decoded out = decode(stream, input.bytes.size());
      if (out.damaged) fail(what + ": reported damaged");
      if (out.outside) fail(what + ": wrote outside its ring");
      if (out.bytes != input.bytes) fail(what + ": decodes to other bytes");
    }
  }
}

void check_damaged_streams() {
  const Bytes text(1'000, 'x');
  const Bytes stream = compressed(text, "preset=6,dict=64KiB");
  // Asked for more than it holds: the end marker comes first.
  Decoded out = decode(stream, text.size() + 1);
  if (!out.damaged || out.bytes.size() != text.size() + 1 || out.bytes.back() != 0)
    fail("asked for more than the stream holds: not reported, or not filled with zeros");
  // A repeat before any output: a code of all ones reads as a match.
  out = decode({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 100);
  if (!out.damaged || out.bytes != Bytes(100, 0)) fail("a repeat before any output");
  // A match 100,000 bytes back: beyond the ring.
  Bytes far = noise(100'000, 6);
  far.insert(far.end(), far.begin(), far.begin() + 5'000);
  out = decode(compressed(far, "preset=6,dict=1MiB"), far.size());
  if (!out.damaged) fail("a distance beyond the ring is not reported");
  // Damage anywhere: never a byte outside the ring, always the count asked for.
  const Bytes picture = compressed(inputs().back().bytes, "preset=6,dict=64KiB");
  std::mt19937 engine(11);
  for (int trial = 0; trial < 200; ++trial) {
    Bytes damaged = trial % 2 == 0 ? picture : noise(2'000, static_cast<unsigned>(trial));
    for (int k = 0; k < 3; ++k)
      damaged[engine() % damaged.size()] ^= static_cast<std::uint8_t>(1 + engine() % 255);
    out = decode(damaged, 3 * ring_bytes);
    if (out.outside) fail("damaged stream " + std::to_string(trial) + ": wrote outside its ring");
    if (out.bytes.size() != 3 * ring_bytes) fail("damaged stream: not the count asked for");
  }
}

}  // namespace

int main() {
  char folder[] = "/tmp/bbsad-lzma-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::printf("FAIL: no scratch folder\n");
    return 1;
  }
  scratch = folder;
  check_liblzma_streams();
  check_damaged_streams();
  std::system(("rm -rf '" + scratch + "'").c_str());
  if (failures > 0) {
    std::printf("%d checks failed\n", failures);
    return 1;
  }
  std::printf(
      "the decoder gives liblzma's input back on every stream, and damage stays in its ring\n");
  return 0;
}
