#include "platform/emulated/show_session.h"

namespace bbsad {

ShowEnd ShowSession::run(std::uint64_t last_frame) {
  last_frame_ = last_frame;
  switch (start_show(card_, artwork_.picture, artwork_.colours)) {
    case StartUp::ready:
      break;
    case StartUp::mode_unavailable:
      return ShowEnd::mode_unavailable;
    case StartUp::window_unsupported:
      return ShowEnd::window_unsupported;
  }
  host_.show_started(card_);
  feed_sinks(0);
  if (last_frame_ != 0 && !sink_failed_) {
    while (!show_frame(card_, field_, random_)) {
    }
  }
  end_show(card_);
  return ShowEnd::escape;
}

void ShowSession::feed_sinks(std::uint64_t frame) {
  for (FrameSink* sink : sinks_) {
    if (!sink->take(card_, frame)) sink_failed_ = true;
  }
}

// The host goes first (it shows the frame and delivers its keys); a run
// that has reached its last frame, or a failed sink, then holds Esc down
// for the stop test that follows.
void ShowSession::retrace_began(EmulatedAdapter& card) {
  host_.retrace_began(card);
  const std::uint64_t frame = card.retraces_seen();
  feed_sinks(frame);
  if (frame >= last_frame_ || sink_failed_) card.deliver_scan_code(escape_make_code);
}

}  // namespace bbsad
