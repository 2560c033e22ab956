#include "platform/headless/video_sink.h"

namespace bbsad {

std::string VideoSink::failed(const std::string& error) {
  // The file's own reason (a full disk, a closed pipe) says more than the
  // muxer's "I/O error".
  if (error_.empty())
    error_ = out_.error().empty() ? "--video " + out_.path() + ": " + error : out_.error();
  return error_;
}

bool VideoSink::take(const EmulatedAdapter& card, std::uint64_t frame) {
  if (frame < from_ || frame > last_ || !error_.empty()) return error_.empty();
  if (const std::string error = encoder_.add_frame(card.memory(), card.palette_rgb());
      !error.empty()) {
    failed(error);
  }
  return error_.empty();
}

std::string VideoSink::finish() {
  if (error_.empty()) {
    if (const std::string error = encoder_.finish(); !error.empty()) failed(error);
  }
  return error_;
}

}  // namespace bbsad
