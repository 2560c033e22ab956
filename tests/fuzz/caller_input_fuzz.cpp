// libFuzzer target: whatever a caller sends (keys, terminal answers,
// telnet commands, in any pieces and at any times) must be read without a
// crash, a hang or a bad access, and without the reader keeping more than
// its fixed state: answers stay within their bounds, and each telnet
// option is refused at most once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/terminal/terminal_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses telnet or not; then each piece is a length
  // byte, a time step byte, and the piece.
  bbsad::CallerInput input((data[0] & 1) != 0);
  std::uint64_t now = 0;
  std::size_t replies = 0;
  std::size_t at = 1;
  while (at + 2 <= size) {
    const std::size_t length = data[at];
    now += std::uint64_t{data[at + 1]} * 5'000'000;  // up to 1.3 s a step
    at += 2;
    const std::size_t piece = length < size - at ? length : size - at;
    input.feed(data + at, piece, now);
    at += piece;
    if (const auto deadline = input.deadline(); deadline && *deadline < now) __builtin_trap();
    input.tick(now);
    const bbsad::CallerNews news = input.take_news();
    if (news.window && (news.window->columns < 0 || news.window->columns > 65535 ||
                        news.window->lines < 0 || news.window->lines > 65535)) {
      __builtin_trap();
    }
    if (news.cursor && (news.cursor->line < 0 || news.cursor->line > 99'999 ||
                        news.cursor->column < 0 || news.cursor->column > 99'999)) {
      __builtin_trap();
    }
    replies += input.take_replies().size();
    if (replies > 2 * 256 * 3) __builtin_trap();
  }
  return 0;
}
