#include "platform/terminal/pacing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace bbsad {
namespace {

// A pipe standing for the link; what went through it is read back.
class Link {
 public:
  Link() {
    EXPECT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    fcntl(fds_[1], F_SETFL, O_NONBLOCK);
  }
  ~Link() {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  [[nodiscard]] int writer() const { return fds_[1]; }
  void hang_up() {
    close(fds_[0]);
    fds_[0] = open("/dev/null", O_RDONLY);
  }
  std::string received() {
    std::string out;
    char buffer[65536];
    for (ssize_t got; (got = read(fds_[0], buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

constexpr std::uint64_t ms = 1'000'000;

TEST(PacedOutput, AModemsPaceIsKeptWhateverIsQueued) {
  Link link;
  PacedOutput output(link.writer(), 960);  // 9600 bit/s
  output.add(std::string(5000, 'x'));
  std::size_t sent = 0;
  for (std::uint64_t t = 0; t <= 1000 * ms; t += 5 * ms) {
    ASSERT_TRUE(output.pump(t));
    sent = link.received().size() + sent;
    // Never ahead of the modem by more than the lead it is allowed.
    EXPECT_LE(sent, (t + PacedOutput::pace_lead_ns) * 960 / 1'000'000'000 + 1) << t;
  }
  EXPECT_GE(sent, 950U);  // and not slower than it either
  EXPECT_FALSE(output.idle());
  EXPECT_FALSE(output.clear());
  // The next byte is due when one more fits in the lead.
  const std::uint64_t next = output.next_write_ns(1000 * ms);
  EXPECT_GT(next, 1000 * ms);
  EXPECT_LE(next, 1000 * ms + 2 * ms);
}

TEST(PacedOutput, UnpacedEverythingGoesAtOnce) {
  Link link;
  PacedOutput output(link.writer(), 0);
  output.add("frame one");
  EXPECT_TRUE(output.pump(0));
  EXPECT_TRUE(output.clear());
  EXPECT_EQ(link.received(), "frame one");
  EXPECT_EQ(output.bytes_written(), 9U);
}

TEST(PacedOutput, AClosedLinkIsLost) {
  Link link;
  PacedOutput output(link.writer(), 0);
  std::signal(SIGPIPE, SIG_IGN);  // as the host has it: EPIPE, not the end
  link.hang_up();
  output.add("nobody reads this");
  EXPECT_FALSE(output.pump(0));
  EXPECT_TRUE(output.lost());
}

TEST(PacedOutput, WhatIsDroppedIsCutBetweenSequences) {
  struct Case {
    const char* name;
    std::string frame;
    std::size_t sent_first;  // bytes the link took before the cut
    std::string received;    // all the link gets in the end
  };
  const std::vector<Case> cases = {
      {"mid-sequence: the sequence is finished", "\x1B[1;31mAB\x1B[2;5HCD", 4, "\x1B[1;31mAB"},
      {"mid-run of characters: the run is finished", "\x1B[HABCDEF\x1B[0m", 5, "\x1B[HABCDEF"},
      {"at a sequence's start: nothing more", "\x1B[HAB\x1B[5CDE", 5, "\x1B[HAB"},
      {"no sequence left: the rest goes", "\x1B[HABCDEF", 4, "\x1B[HABCDEF"},
      {"UTF-8 characters are never split", "\x1B[H\xE2\x96\x80\xE2\x96\x84\x1B[m", 4,
       "\x1B[H\xE2\x96\x80\xE2\x96\x84"},
      {"in a sixel image: ended where it stands", "\x1B[H\x1BPq#0;2;0;0;0~~~~\x1B\\\x1B[2H", 10,
       "\x1B[H\x1BPq#0;2\x1B\\"},
      {"after ESC of ESC P: the image is ended at once", "\x1B[H\x1BPq~~~\x1B\\", 4,
       "\x1B[H\x1BP\x1B\\"},
      {"after a sixel image: cut at the next sequence", "\x1BPq~~\x1B\\AB\x1B[H", 8,
       "\x1BPq~~\x1B\\AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Link link;
    // 1000 bytes a second and 20 ms of lead: the first pump sends 20.
    PacedOutput output(link.writer(), c.sent_first * 50);
    output.add(c.frame);
    ASSERT_TRUE(output.pump(0));
    ASSERT_EQ(output.bytes_written(), c.sent_first);
    output.drop_unsent();
    for (std::uint64_t t = 0; t < 10'000 * ms && !output.idle(); t += ms) output.pump(t);
    EXPECT_EQ(link.received(), c.received);
  }
}

}  // namespace
}  // namespace bbsad
