/*
 * Two sinks keyed on one frame number: one keeps that frame's capture in memory, the other encodes
 * it into an OutputFile and reports from finish when that frame never came.
 */
#include "platform/headless/screen_sinks.h"

namespace bbsad {

bool ScreenAtFrame::take(const EmulatedAdapter& card, std::uint64_t frame) {
  if (frame == frame_) capture_ = ScreenCapture::of(card);
  return true;
}

bool ScreenFileSink::take(const EmulatedAdapter& card, std::uint64_t frame) {
  if (frame != frame_) return true;
  const ScreenCapture capture = ScreenCapture::of(card);
  const bool encoded = format_ == Format::png ? encode_indexed_png(out_.stream(), capture)
                                              : encode_raw(out_.stream(), capture);
  // Set even on failure, so finish reports the write error rather than a missing frame.
  written_ = true;
  error_ = out_.error();
  if (error_.empty() && !encoded) error_ = "cannot make the PNG for " + out_.path();
  return error_.empty();
}

std::string ScreenFileSink::finish() {
  if (error_.empty() && !written_) {
    error_ = "cannot write " + out_.path() + ": the show ended before its frame";
  }
  return error_;
}

}  // namespace bbsad
