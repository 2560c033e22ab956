#pragma once

#include <cstdint>
#include <string>

namespace bbsad {

// Which video a file name asks for: .mp4 is H.264, .webm is VP9, both in
// full 4:4:4 colour so the fire's thin reds keep their edges.
enum class VideoFormat : std::uint8_t { mp4_h264, webm_vp9 };

// The format for a file name; false for any other ending.
inline bool video_format_for(const std::string& path, VideoFormat& format) {
  const auto ends_with = [&](const std::string& ending) {
    return path.size() > ending.size() &&
           path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (ends_with(".mp4")) {
    format = VideoFormat::mp4_h264;
  } else if (ends_with(".webm")) {
    format = VideoFormat::webm_vp9;
  } else {
    return false;
  }
  return true;
}

}  // namespace bbsad
