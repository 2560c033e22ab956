#pragma once

#include <cstdint>
#include <string>

#include "platform/emulated/show_session.h"
#include "platform/files/output_file.h"
#include "platform/headless/video_encoder.h"

namespace bbsad {

// Streams frames `from` to `last` as a 60 frames a second video, one video
// frame per shown frame, to a file as they come.
class VideoSink final : public FrameSink {
 public:
  VideoSink(OutputFile& out, VideoFormat format, unsigned scale, std::uint64_t from,
            std::uint64_t last)
      : out_(out), encoder_(out.stream(), format, scale), from_(from), last_(last) {}

  bool take(const EmulatedAdapter& card, std::uint64_t frame) override;
  std::string finish() override;

 private:
  std::string failed(const std::string& error);

  OutputFile& out_;
  VideoEncoder encoder_;
  std::uint64_t from_;
  std::uint64_t last_;
  std::string error_;
};

}  // namespace bbsad
