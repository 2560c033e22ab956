#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/headless/video_format.h"

namespace bbsad {

// Encodes the show's screens, one video frame per shown frame at 60 frames
// a second, each pixel scaled up by `scale` in both directions, and writes
// the file as it goes to `out` (never seeking back, so a pipe will do: MP4
// is written in fragments). Memory stays the same however many frames.
class VideoEncoder {
 public:
  static constexpr int frames_per_second = 60;

  VideoEncoder(std::FILE* out, VideoFormat format, unsigned scale);
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;
  ~VideoEncoder();

  // 640x480 colour indices and the DAC's colours in 8-bit RGB. Returns an
  // error, or empty.
  std::string add_frame(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& palette);
  // Drains the encoder and ends the file. Returns an error, or empty.
  std::string finish();
  [[nodiscard]] std::uint64_t frame_count() const { return frames_; }

 private:
  struct Codec;
  std::string start();
  std::string drain(bool ending);

  std::FILE* out_;
  VideoFormat format_;
  unsigned scale_;
  std::unique_ptr<Codec> codec_;
  std::uint64_t frames_ = 0;
  std::string error_;
};

}  // namespace bbsad
