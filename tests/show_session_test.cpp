/*
 * Runs ShowSession on the scripted host and watches it through NotingSink frame sinks. The sinks
 * record which frame numbers they are handed and whether the card was in graphics mode at each
 * one. The tests check that frame zero is start-up only and comes before any retrace, that run()
 * with no argument stops on the scripted Esc, that a sink returning false ends the show and sets
 * sink_failed(), and that a refused mode reaches no sink.
 */
#include "platform/emulated/show_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_card_host.h"

namespace bbsad {
namespace {

// Notes the frames it is given, and fails at one of them if asked.
class NotingSink final : public FrameSink {
 public:
  // take() returns false only for the frame equal to fail_at_; with the default of
  // ShowSession::until_escape, that happens only if that number is ever handed over.
  explicit NotingSink(std::uint64_t fail_at = ShowSession::until_escape) : fail_at_(fail_at) {}
  // The return value is the sink's success; the failing-sink test shows that false ends the show
  // at that frame.
  bool take(const EmulatedAdapter& card, std::uint64_t frame) override {
    frames.push_back(frame);
    graphics.push_back(card.in_graphics_mode());
    return frame != fail_at_;
  }
  std::vector<std::uint64_t> frames;
  std::vector<bool> graphics;

 private:
  std::uint64_t fail_at_;
};

const Artwork artwork{built_in_picture, built_in_colour_table};

TEST(ShowSession, HandsEverySinkFrameZeroThenEachRetraceUpToTheLastFrame) {
  testing::ScriptedHost host;
  const auto session = std::make_unique<ShowSession>(host, artwork);
  NotingSink first;
  NotingSink second;
  session->add_sink(first);
  session->add_sink(second);
  // run(4) hands over frames 0 to 4 but waits for only four retraces, because frame zero is
  // start-up and needs no retrace.
  EXPECT_EQ(session->run(4), ShowEnd::escape);
  EXPECT_EQ(first.frames, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(second.frames, first.frames);
  EXPECT_EQ(first.graphics, std::vector<bool>(5, true));
  EXPECT_EQ(session->card().retraces_seen(), 4U);
  // Every frame was taken in graphics mode, yet the card is back in text mode once run() returns.
  EXPECT_FALSE(session->card().in_graphics_mode());
}

TEST(ShowSession, FrameZeroIsStartUpAloneWithNoFrameOfFire) {
  testing::ScriptedHost host;
  const auto session = std::make_unique<ShowSession>(host, artwork);
  NotingSink sink;
  session->add_sink(sink);
  EXPECT_EQ(session->run(0), ShowEnd::escape);
  EXPECT_EQ(sink.frames, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(session->card().retraces_seen(), 0U);
}

TEST(ShowSession, RunsUntilEscapeWhenGivenNoLastFrame) {
  testing::ScriptedHost host;
  // The Esc make code is delivered at frame 7, so run() with no last frame stops there.
  host.script = {{7, {escape_make_code}}};
  const auto session = std::make_unique<ShowSession>(host, artwork);
  NotingSink sink;
  session->add_sink(sink);
  EXPECT_EQ(session->run(), ShowEnd::escape);
  EXPECT_EQ(sink.frames.back(), 7U);
}

TEST(ShowSession, AFailedSinkEndsTheShowAtThatFrame) {
  testing::ScriptedHost host;
  const auto session = std::make_unique<ShowSession>(host, artwork);
  NotingSink failing(3);
  session->add_sink(failing);
  // The show ends with ShowEnd::escape even though a sink failed; only sink_failed() tells the two
  // endings apart.
  EXPECT_EQ(session->run(1000), ShowEnd::escape);
  EXPECT_TRUE(session->sink_failed());
  EXPECT_EQ(failing.frames.back(), 3U);
}

TEST(ShowSession, ARefusedModeReachesNoSink) {
  testing::ScriptedHost host;
  host.mode_available = false;
  const auto session = std::make_unique<ShowSession>(host, artwork);
  NotingSink sink;
  session->add_sink(sink);
  EXPECT_EQ(session->run(5), ShowEnd::mode_unavailable);
  EXPECT_TRUE(sink.frames.empty());
}

}  // namespace
}  // namespace bbsad
