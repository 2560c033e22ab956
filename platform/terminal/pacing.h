#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bbsad {

// The bytes on their way to the caller: one frame at a time, written
// without blocking as the link takes them, at most `bytes_per_second` (a
// modem's pace: bits a second over ten) when that is not 0, and only while
// the system's own queue for the link is short, so that what is queued
// anywhere is never more than a moment's worth. A new frame starts only when
// the last one has left.
class PacedOutput {
 public:
  // The system's queue for the link may hold this much before more waits.
  static constexpr std::size_t queue_limit = 1024;
  // Writes may run this far ahead of the modem's pace.
  static constexpr std::uint64_t pace_lead_ns = 20'000'000;

  PacedOutput(int fd, std::uint64_t bytes_per_second);

  // Queues bytes as they go on the wire (telnet-escaped already).
  void add(std::string_view bytes) { pending_.append(bytes); }
  // Nothing of ours waits, and the system's queue has been sent too: the
  // previous frame has left.
  [[nodiscard]] bool clear() const;
  [[nodiscard]] bool idle() const { return written_ == pending_.size(); }
  [[nodiscard]] bool lost() const { return lost_; }
  // Why the link was lost (an errno value).
  [[nodiscard]] int lost_error() const { return lost_error_; }

  // Writes what the link and the pace allow now. Returns false once the
  // link is lost (hang-up, a closed socket).
  bool pump(std::uint64_t now_ns);
  // The moment pump() can next write; now_ns when it can at once. While the
  // system's queue is full, soon, to look again.
  [[nodiscard]] std::uint64_t next_write_ns(std::uint64_t now_ns) const;
  // Whether pump() waits for the descriptor to take more (poll POLLOUT).
  [[nodiscard]] bool wants_writable() const { return !idle() && !lost_; }

  // The show is ending or the screen is to be drawn anew: what is not yet
  // sent is dropped, but never in the middle of an escape sequence or a
  // character (it is cut at the next sequence's start), and a sixel image
  // under way is ended where it stands.
  void drop_unsent();
  // The bytes written so far, in all.
  [[nodiscard]] std::uint64_t bytes_written() const { return total_written_; }

 private:
  [[nodiscard]] std::size_t system_queue() const;
  [[nodiscard]] std::size_t paced_allowance(std::uint64_t now_ns) const;

  int fd_;
  std::uint64_t bytes_per_second_;
  bool socket_ = false;
  std::string pending_;
  std::size_t written_ = 0;
  std::uint64_t total_written_ = 0;
  // The modem's clock: when the bytes written so far will have gone.
  std::uint64_t line_free_ns_ = 0;
  bool lost_ = false;
  int lost_error_ = 0;
};

// Where bytes may be cut: before an ESC that starts a sequence (not the
// ESC of a string terminator ESC \). Returns text.size() when there is none
// from `from` on.
std::size_t next_sequence_start(std::string_view text, std::size_t from);
// Whether `position` lies inside a device control string (a sixel image):
// after an ESC P that no ESC \ has ended.
bool inside_control_string(std::string_view text, std::size_t position);

}  // namespace bbsad
