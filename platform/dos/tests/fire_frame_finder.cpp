// fire_frame_finder SCREENSHOT.rgb LAST_FRAME
//
// Finds the frame of the show whose fire a screenshot of the DOS program
// shows. The screenshot is 640x480 RGB; its fire region (from row 409,
// column 384 on) must equal that of frame N, except where the refresh read a
// screen row while frame N + 1 was being copied in: such a row shows frame
// N + 1 up to some column and frame N after it (the copy ascends), so a row
// wholly from N + 1 passes too. Prints "fire matches frame N" for the first
// such N from 1 to LAST_FRAME; otherwise names the closest frame and fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "artwork/picture.h"
#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "platform/emulated/emulated_adapter.h"
#include "show/show_sequence.h"

namespace {

constexpr std::size_t width = bbsad::EmulatedAdapter::width;
constexpr std::size_t height = bbsad::EmulatedAdapter::height;
constexpr std::size_t rgb_size = width * height * 3;
constexpr std::size_t fire_start = std::size_t{bbsad::fire_bank} * 65'536;  // row 409, column 384

// The fire region as pieces of screen rows, in RGB byte offsets.
struct RowPiece {
  std::size_t begin;
  std::size_t end;
};

std::vector<RowPiece> fire_row_pieces() {
  std::vector<RowPiece> pieces;
  for (std::size_t pixel = fire_start; pixel < width * height;) {
    const std::size_t row_end = (pixel / width + 1) * width;
    pieces.push_back({3 * pixel, 3 * row_end});
    pixel = row_end;
  }
  return pieces;
}

// Frame N + 1 up to a pixel boundary, frame N from there on.
bool torn_between(const std::vector<std::uint8_t>& shot, const std::vector<std::uint8_t>& now,
                  const std::vector<std::uint8_t>& next, const RowPiece& piece) {
  std::size_t new_end = piece.begin;  // the longest stretch that already shows N + 1
  while (new_end < piece.end && shot[new_end] == next[new_end]) ++new_end;
  std::size_t old_begin = piece.end;  // the longest stretch that still shows N
  while (old_begin > piece.begin && shot[old_begin - 1] == now[old_begin - 1]) --old_begin;
  return old_begin <= new_end - new_end % 3;
}

// Renders every frame at its retrace and compares the screenshot with each
// pair of frames N, N + 1; stops the show with Esc once a pair matches.
class FrameSearch final : public bbsad::CardHost {
 public:
  FrameSearch(const std::vector<std::uint8_t>& screenshot, std::uint64_t last_frame)
      : screenshot_(screenshot), last_frame_(last_frame) {}

  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }
  void retrace_began(bbsad::EmulatedAdapter& card) override {
    earlier_.swap(latest_);
    card.render_rgb(latest_.data());
    const std::uint64_t frame = card.retraces_seen() - 1;  // earlier_ holds this one
    if (frame >= 1) {
      const auto matching = static_cast<std::size_t>(
          std::count_if(pieces_.begin(), pieces_.end(), [&](const RowPiece& piece) {
            return torn_between(screenshot_, earlier_, latest_, piece);
          }));
      if (matching > best_rows) {
        best_rows = matching;
        best_frame = frame;
      }
      if (matching == pieces_.size()) {
        found = true;
      }
    }
    if (found || frame >= last_frame_) {
      card.deliver_scan_code(bbsad::escape_make_code);
    }
  }

  bool found = false;
  std::uint64_t best_frame = 0;
  std::size_t best_rows = 0;
  [[nodiscard]] std::size_t row_count() const { return pieces_.size(); }

 private:
  const std::vector<std::uint8_t>& screenshot_;
  std::uint64_t last_frame_;
  std::uint64_t now_ = 0;
  std::vector<RowPiece> pieces_ = fire_row_pieces();
  std::vector<std::uint8_t> earlier_ = std::vector<std::uint8_t>(rgb_size);
  std::vector<std::uint8_t> latest_ = std::vector<std::uint8_t>(rgb_size);
};

bbsad::FireField field;
bbsad::RandomGenerator random_generator;

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long last_frame = argc == 3 ? std::strtoull(argv[2], &end, 10) : 0;
  if (argc != 3 || *end != '\0' || last_frame == 0) {
    std::fprintf(stderr, "usage: fire_frame_finder SCREENSHOT.rgb LAST_FRAME (1 or more)\n");
    return 2;
  }
  std::ifstream stream(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> screenshot{std::istreambuf_iterator<char>(stream),
                                             std::istreambuf_iterator<char>()};
  if (!stream || screenshot.size() != rgb_size) {
    std::fprintf(stderr, "fire_frame_finder: %s is not %zu bytes of 640x480 RGB\n", argv[1],
                 rgb_size);
    return 2;
  }
  FrameSearch search(screenshot, last_frame);
  bbsad::EmulatedAdapter card(search);
  if (bbsad::run_show(card, field, random_generator, bbsad::built_in_picture,
                      bbsad::built_in_colour_table) != bbsad::ShowEnd::escape) {
    std::fprintf(stderr, "fire_frame_finder: the emulated card refused the mode\n");
    return 2;
  }
  if (!search.found) {
    std::printf("no frame from 1 to %llu matches; closest: frame %llu, %zu of %zu rows\n",
                last_frame, static_cast<unsigned long long>(search.best_frame), search.best_rows,
                search.row_count());
    return 1;
  }
  std::printf("fire matches frame %llu\n", static_cast<unsigned long long>(search.best_frame));
  return 0;
}
