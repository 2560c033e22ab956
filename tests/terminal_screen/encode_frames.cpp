// Prints the screen encoder's bytes for a run of the show, for the tests that feed them
// to third-party terminals (pyte, xterm):
//   encode_frames KIND COLUMNSxLINES LAST [--ice] [--every=K] [--drop=SEED] [--from=F]
// KIND is ansi, 256, truecolor or sixel. Frames F (default 0) to LAST are encoded:
// every one, every K-th (and the last), or each with a 1-in-3 chance from a fixed seed
// (and the last).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/terminal/screen_encoder.h"
#include "show_frames.h"

namespace {

bool parse_kind(const char* text, bbsad::TerminalKind& kind) {
  const std::string name = text;
  if (name == "ansi")
    kind = bbsad::TerminalKind::ansi;
  else if (name == "256")
    kind = bbsad::TerminalKind::colour256;
  else if (name == "truecolor")
    kind = bbsad::TerminalKind::truecolor;
  else if (name == "sixel")
    kind = bbsad::TerminalKind::sixel;
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bbsad::EncoderOptions options;
  if (argc < 4 || !parse_kind(argv[1], options.kind) ||
      std::sscanf(argv[2], "%dx%d", &options.size.columns, &options.size.lines) != 2) {
    std::fputs(
        "usage: encode_frames KIND COLUMNSxLINES LAST [--ice] [--every=K] [--drop=SEED] "
        "[--from=F]\n",
        stderr);
    return 2;
  }
  const auto last = std::strtoull(argv[3], nullptr, 10);
  unsigned long long every = 1;
  unsigned long long from = 0;
  bool drop = false;
  std::mt19937 random;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ice") == 0) {
      options.ice_colours = true;
    } else if (std::strncmp(argv[i], "--every=", 8) == 0) {
      every = std::strtoull(argv[i] + 8, nullptr, 10);
    } else if (std::strncmp(argv[i], "--from=", 7) == 0) {
      from = std::strtoull(argv[i] + 7, nullptr, 10);
    } else if (std::strncmp(argv[i], "--drop=", 7) == 0) {
      drop = true;
      random.seed(static_cast<unsigned>(std::strtoul(argv[i] + 7, nullptr, 10)));
    } else {
      std::fprintf(stderr, "encode_frames: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  bbsad::ScreenEncoder encoder(options, bbsad::testing::built_in_artwork);
  std::string bytes;
  bbsad::testing::run_show_frames(
      last, [&](const bbsad::EmulatedAdapter& card, std::uint64_t frame) {
        if (frame < from) return;
        const bool chosen = drop ? random() % 3 == 0 : (frame - from) % every == 0;
        if (!chosen && frame != last) return;
        bytes.clear();
        encoder.encode_frame(card, bytes);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      });
  return std::fflush(stdout) == 0 ? 0 : 1;
}
