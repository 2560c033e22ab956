#include "platform/terminal/pacing.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace bbsad {
namespace {

constexpr char escape_byte = '\x1B';
constexpr std::uint64_t ns_per_second = 1'000'000'000;
// How soon to look again at a full system queue.
constexpr std::uint64_t queue_recheck_ns = 2'000'000;

}  // namespace

std::size_t next_sequence_start(std::string_view text, std::size_t from) {
  for (std::size_t i = text.find(escape_byte, from); i != std::string_view::npos;
       i = text.find(escape_byte, i + 1)) {
    if (i + 1 < text.size() && text[i + 1] != '\\') return i;
  }
  return text.size();
}

bool inside_control_string(std::string_view text, std::size_t position) {
  bool inside = false;
  for (std::size_t i = text.find(escape_byte); i != std::string_view::npos && i + 1 < position;
       i = text.find(escape_byte, i + 1)) {
    if (text[i + 1] == 'P') inside = true;
    if (text[i + 1] == '\\') inside = false;
  }
  return inside;
}

PacedOutput::PacedOutput(int fd, std::uint64_t bytes_per_second)
    : fd_(fd), bytes_per_second_(bytes_per_second) {
  struct stat file {};
  socket_ = fstat(fd, &file) == 0 && S_ISSOCK(file.st_mode);
}

// Bytes the system holds for the link and has not yet sent: a terminal's
// output queue (TIOCOUTQ), a socket's unsent bytes (SIOCOUTQNSD, without
// those sent and waiting for their acknowledgement). A pipe or a file does
// not say: 0.
std::size_t PacedOutput::system_queue() const {
  int queued = 0;
  if (ioctl(fd_, socket_ ? SIOCOUTQNSD : TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<std::size_t>(queued);
}

bool PacedOutput::clear() const {
  return lost_ || (idle() && system_queue() == 0);
}

std::size_t PacedOutput::paced_allowance(std::uint64_t now_ns) const {
  if (bytes_per_second_ == 0) return pending_.size() - written_;
  const std::uint64_t start = std::max(line_free_ns_, now_ns);
  const std::uint64_t horizon = now_ns + pace_lead_ns;
  if (start >= horizon) return 0;
  return static_cast<std::size_t>((horizon - start) * bytes_per_second_ / ns_per_second);
}

std::uint64_t PacedOutput::next_write_ns(std::uint64_t now_ns) const {
  if (idle() || lost_) return now_ns;
  if (system_queue() >= queue_limit) return now_ns + queue_recheck_ns;
  if (paced_allowance(now_ns) > 0) return now_ns;
  // The moment one more byte fits within the lead.
  return line_free_ns_ - pace_lead_ns + ns_per_second / bytes_per_second_ + 1;
}

bool PacedOutput::pump(std::uint64_t now_ns) {
  while (!idle() && !lost_) {
    const std::size_t queued = system_queue();
    if (queued >= queue_limit) break;
    std::size_t count = std::min(pending_.size() - written_, paced_allowance(now_ns));
    count = std::min(count, queue_limit - queued);
    if (count == 0) break;
    const ssize_t done = write(fd_, pending_.data() + written_, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      lost_ = true;  // EPIPE, EIO on a hung-up terminal, ECONNRESET
      lost_error_ = errno;
      break;
    }
    if (done == 0) break;
    const auto sent = static_cast<std::size_t>(done);
    written_ += sent;
    total_written_ += sent;
    if (bytes_per_second_ != 0) {
      line_free_ns_ = std::max(line_free_ns_, now_ns) + sent * ns_per_second / bytes_per_second_;
    }
  }
  if (idle()) {
    pending_.clear();
    written_ = 0;
  }
  return !lost_;
}

void PacedOutput::drop_unsent() {
  if (idle()) return;
  const bool control_string_next =
      written_ > 0 && pending_[written_ - 1] == escape_byte && pending_[written_] == 'P';
  if (control_string_next) {
    pending_.resize(written_ + 1);  // ESC P sent whole, and ended at once
    pending_ += "\x1B\\";
    return;
  }
  if (inside_control_string(pending_, written_)) {
    // Sixel data has no ESC and no 0xFF: any byte boundary is one, and the
    // string terminator ends the image where it stands.
    pending_.resize(written_);
    pending_ += "\x1B\\";
    return;
  }
  pending_.resize(next_sequence_start(pending_, written_));
  if (idle()) {
    pending_.clear();
    written_ = 0;
  }
}

}  // namespace bbsad
