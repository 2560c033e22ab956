/*
 * Turns the emulated card's shown frames into a looping animated GIF through giflib, writing bytes
 * straight into the OutputFile's stream. take filters frames through GifFrames, writes the header
 * with the DAC palette on the first shown frame, then adds each frame as only the rectangle that
 * differs from the copy kept in previous_. Delays are rounded on a running total of centiseconds.
 * The first failure is kept in error_; after it take refuses every frame, and finish closes the
 * file and returns that error.
 */
#include "platform/headless/gif_sink.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace bbsad {
namespace {

GifFileType* as_gif(void* gif) {
  return static_cast<GifFileType*>(gif);
}

// The giflib output callback: UserData is the stream given to EGifOpen in begin, and the result is
// the count fwrite wrote, short on a write error.
int write_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* stream = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length), stream));
}

// The application extension that makes browsers loop the animation forever.
bool put_loop_forever(GifFileType* gif) {
  static constexpr GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // One sub-block: 1, then a loop count of 0 in two little-endian bytes, which means loop without
  // end.
  static constexpr GifByteType loop_forever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop_forever, loop_forever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

GifSink::~GifSink() {
  if (gif_ != nullptr) EGifCloseFile(as_gif(gif_), nullptr);
}

// Keeps only the first error, preferring the OutputFile's own write error because it names the
// system's reason. Always returns false so callers can return its result.
bool GifSink::failed(const char* what) {
  if (error_.empty()) {
    error_ = out_.error();
    if (error_.empty()) error_ = "cannot make the GIF for " + out_.path() + ": " + what;
  }
  return false;
}

bool GifSink::begin(const EmulatedAdapter& card) {
  int error = 0;
  GifFileType* gif = EGifOpen(out_.stream(), write_bytes, &error);
  // Stored before the null check, so once the handle exists the destructor closes it even if a
  // later header step fails.
  gif_ = gif;
  if (gif == nullptr) return failed(GifErrorString(error));
  const auto palette = card.palette_rgb();
  // The DAC palette holds 256 RGB triples, so entry i starts at byte 3*i.
  GifColorType colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // GIF89a is needed for the application and graphics control extensions written below.
  EGifSetGifVersion(gif, true);
  const bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
                  put_loop_forever(gif);
  // Freed whether or not the header steps succeeded.
  GifFreeMapObject(map);
  return ok || failed("the header");
}

bool GifSink::take(const EmulatedAdapter& card, std::uint64_t frame) {
  // After any failure every later frame is refused.
  if (!error_.empty()) return false;
  if (!frames_.shows(frame)) return true;
  // The header is written on the first shown frame, so the global colour table is the DAC's
  // colours at that frame.
  if (gif_ == nullptr && !begin(card)) return false;
  return add_frame(card.memory());
}

GifSink::Rectangle GifSink::changed_rectangle(const std::uint8_t* indices) const {
  // The first frame has no previous screen and is sent whole.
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
    // The row is known to differ, so both scans below stop inside it.
    std::size_t first = 0;
    while (now[first] == before[first]) ++first;
    std::size_t last = width - 1;
    while (now[last] == before[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top == height) return {0, 0, 1, 1};  // nothing changed: one pixel keeps the timing
  // Example: changes only at (10,5) and (20,7) give left 10, top 5, width 11, height 3.
  return {left, top, right - left + 1, bottom - top + 1};
}

// Delays add up to the frames' time: centiseconds are rounded on the
// running total, not frame by frame. But none is shorter than 2 cs:
// browsers show shorter delays as a tenth of a second.
unsigned GifSink::next_delay_centiseconds() {
  // Ticks are sixtieths of a second and +30 rounds to the nearest centisecond. With every=2, the
  // first frame gives (200+30)/60 = 3 cs, delay 3; the second (400+30)/60 = 7, delay 4.
  const std::uint64_t ticks = (frame_count_ + 1) * std::uint64_t{frames_.every};
  const std::uint64_t total = (ticks * 100 + 30) / 60;
  // When 2 cs minimums have pushed the sum past the exact total, the difference is clamped to 0
  // before the minimum applies.
  const std::uint64_t delay =
      std::max<std::uint64_t>(2, total > centiseconds_so_far_ ? total - centiseconds_so_far_ : 0);
  centiseconds_so_far_ += delay;
  return static_cast<unsigned>(delay);
}

bool GifSink::add_frame(const std::uint8_t* indices) {
  GifFileType* gif = as_gif(gif_);
  const Rectangle area = changed_rectangle(indices);
  GraphicsControlBlock control{};
  // Not disposing leaves earlier pixels under a partial rectangle, which is what makes the
  // changed-rectangle frames show the whole screen.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(next_delay_centiseconds());
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  // Packs the control block into the 4-byte graphics control extension that precedes the image.
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(gif, static_cast<int>(area.left), static_cast<int>(area.top),
                       static_cast<int>(area.width), static_cast<int>(area.height), false,
                       nullptr) != GIF_OK) {
    return failed("a frame");
  }
  // Rows are copied into line_ because EGifPutLine takes a non-const pointer.
  line_.resize(area.width);
  for (std::size_t y = area.top; y < area.top + area.height; ++y) {
    std::memcpy(line_.data(), indices + y * width + area.left, area.width);
    if (EGifPutLine(gif, line_.data(), static_cast<int>(area.width)) != GIF_OK) {
      return failed("a frame");
    }
  }
  // Only a fully written frame becomes the reference for the next rectangle.
  previous_.assign(indices, indices + width * height);
  ++frame_count_;
  return true;
}

std::string GifSink::finish() {
  if (gif_ != nullptr) {
    const bool closed = EGifCloseFile(as_gif(gif_), nullptr) == GIF_OK;
    // Cleared so the destructor does not close the handle a second time.
    gif_ = nullptr;
    if (!closed) failed("the end");
  } else if (error_.empty()) {
    // No frame was shown, so no GIF was begun; this becomes the error.
    failed("no frame to show");
  }
  return error_;
}

}  // namespace bbsad
