#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/emulated/show_session.h"
#include "platform/files/output_file.h"

namespace bbsad {

// Which frames a GIF shows: every `every`-th frame counted back from the
// last, so the animation always ends on the last frame, each GIF frame
// stands for the same time, and it loops without a jump in time. It starts
// at the first such frame at or after `from`.
struct GifFrames {
  std::uint64_t last = 1;
  unsigned every = 2;
  std::uint64_t from = 1;

  [[nodiscard]] bool shows(std::uint64_t frame) const {
    return frame >= from && frame <= last && (last - frame) % every == 0;
  }
};

// Streams a looping animated GIF of the screen to a file as the frames
// come: the DAC's colours as the global colour table, and after the first
// frame only the rectangle that changed. Memory stays the same however
// long the run (one screen to compare with).
class GifSink final : public FrameSink {
 public:
  static constexpr std::size_t width = 640;
  static constexpr std::size_t height = 480;

  GifSink(OutputFile& out, GifFrames frames) : out_(out), frames_(frames) {}
  ~GifSink() override;

  bool take(const EmulatedAdapter& card, std::uint64_t frame) override;
  std::string finish() override;
  [[nodiscard]] std::uint64_t frame_count() const { return frame_count_; }

 private:
  struct Rectangle {
    std::size_t left, top, width, height;
  };
  bool begin(const EmulatedAdapter& card);
  bool add_frame(const std::uint8_t* indices);
  [[nodiscard]] Rectangle changed_rectangle(const std::uint8_t* indices) const;
  unsigned next_delay_centiseconds();
  bool failed(const char* what);

  OutputFile& out_;
  GifFrames frames_;
  void* gif_ = nullptr;  // GifFileType, kept out of this header
  std::vector<std::uint8_t> previous_;
  std::vector<std::uint8_t> line_;
  std::uint64_t frame_count_ = 0;
  std::uint64_t centiseconds_so_far_ = 0;
  std::string error_;
};

}  // namespace bbsad
