#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bbsad {

// Builds a looping animated GIF of the screen, frame by frame, in memory:
// the DAC's colours as the global colour table, and after the first frame
// only the rectangle that changed.
class GifRecorder {
 public:
  static constexpr std::size_t width = 640;
  static constexpr std::size_t height = 480;

  // ticks_per_frame: how many 60 Hz frames each GIF frame stands for.
  GifRecorder(const std::array<std::uint8_t, 768>& palette_rgb, unsigned ticks_per_frame);
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;
  ~GifRecorder();

  // Adds the screen (640x480 colour indices) as the next frame.
  void add_frame(const std::uint8_t* indices);
  [[nodiscard]] std::size_t frame_count() const { return frames_; }

  // Finishes the GIF and writes it whole, or not at all. Returns an error or empty.
  std::string write(const std::string& path);

 private:
  struct Rectangle {
    std::size_t left, top, width, height;
  };
  Rectangle changed_rectangle(const std::uint8_t* indices) const;
  unsigned next_delay_centiseconds();

  void* gif_ = nullptr;  // GifFileType, kept out of this header
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> previous_;
  unsigned ticks_per_frame_;
  std::size_t frames_ = 0;
  std::uint64_t centiseconds_so_far_ = 0;
  bool failed_ = false;
};

}  // namespace bbsad
