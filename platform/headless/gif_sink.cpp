#include "platform/headless/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/files/atomic_file.h"

namespace bbsad {
namespace {

GifFileType* as_gif(void* gif) {
  return static_cast<GifFileType*>(gif);
}

int append_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

// The application extension that makes browsers loop the animation forever.
bool put_loop_forever(GifFileType* gif) {
  static constexpr GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static constexpr GifByteType loop_forever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop_forever, loop_forever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

GifRecorder::GifRecorder(const std::array<std::uint8_t, 768>& palette_rgb, unsigned ticks_per_frame)
    : ticks_per_frame_(ticks_per_frame) {
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes_, append_bytes, &error);
  gif_ = gif;
  if (gif == nullptr) {
    failed_ = true;
    return;
  }
  GifColorType colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {palette_rgb[3 * i], palette_rgb[3 * i + 1], palette_rgb[3 * i + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(gif, true);
  failed_ = map == nullptr || EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_OK ||
            !put_loop_forever(gif);
  GifFreeMapObject(map);
}

GifRecorder::~GifRecorder() {
  if (gif_ != nullptr) EGifCloseFile(as_gif(gif_), nullptr);
}

GifRecorder::Rectangle GifRecorder::changed_rectangle(const std::uint8_t* indices) const {
  if (previous_.empty()) return {0, 0, width, height};
  std::size_t top = height;
  std::size_t bottom = 0;
  std::size_t left = width;
  std::size_t right = 0;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* now = indices + y * width;
    const std::uint8_t* before = previous_.data() + y * width;
    if (std::memcmp(now, before, width) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    std::size_t first = 0;
    while (now[first] == before[first]) ++first;
    std::size_t last = width - 1;
    while (now[last] == before[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top == height) return {0, 0, 1, 1};  // nothing changed: one pixel keeps the timing
  return {left, top, right - left + 1, bottom - top + 1};
}

// Delays add up exactly to the frames' time: centiseconds are rounded on
// the running total, not frame by frame.
unsigned GifRecorder::next_delay_centiseconds() {
  const std::uint64_t ticks = (frames_ + 1) * std::uint64_t{ticks_per_frame_};
  const std::uint64_t total = (ticks * 100 + 30) / 60;
  const auto delay = static_cast<unsigned>(total - centiseconds_so_far_);
  centiseconds_so_far_ = total;
  return delay;
}

void GifRecorder::add_frame(const std::uint8_t* indices) {
  if (failed_) return;
  GifFileType* gif = as_gif(gif_);
  const Rectangle area = changed_rectangle(indices);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(next_delay_centiseconds());
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  failed_ = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
            EGifPutImageDesc(gif, static_cast<int>(area.left), static_cast<int>(area.top),
                             static_cast<int>(area.width), static_cast<int>(area.height), false,
                             nullptr) != GIF_OK;
  std::vector<GifPixelType> line(area.width);
  for (std::size_t y = area.top; y < area.top + area.height && !failed_; ++y) {
    std::memcpy(line.data(), indices + y * width + area.left, area.width);
    failed_ = EGifPutLine(gif, line.data(), static_cast<int>(area.width)) != GIF_OK;
  }
  previous_.assign(indices, indices + width * height);
  ++frames_;
}

std::string GifRecorder::write(const std::string& path) {
  if (gif_ != nullptr) {
    failed_ = EGifCloseFile(as_gif(gif_), nullptr) != GIF_OK || failed_;
    gif_ = nullptr;
  }
  if (failed_) return "cannot make the GIF for " + path;
  return write_file_atomically(path, [&](std::FILE* stream) {
    return std::fwrite(bytes_.data(), 1, bytes_.size(), stream) == bytes_.size();
  });
}

}  // namespace bbsad
