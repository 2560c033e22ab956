#include "platform/headless/headless_host.h"

#include <cinttypes>
#include <memory>
#include <optional>

#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "platform/emulated/emulated_adapter.h"
#include "platform/headless/gif_recorder.h"
#include "platform/headless/screen_capture.h"
#include "show/show_sequence.h"

namespace bbsad {
namespace {

// Time passes only while the show waits, and then instantly. Each retrace
// may add a frame to the animation; at the last frame's retrace the screen
// is captured and Esc goes down.
class VirtualHost final : public CardHost {
 public:
  explicit VirtualHost(const HeadlessOptions& options) : options_(options) {}

  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }
  void retrace_began(EmulatedAdapter& card) override {
    const std::uint64_t frame = card.retraces_seen();
    if (!options_.gif_path.empty() && frame % options_.gif_every == 0) {
      if (!animation)
        animation = std::make_unique<GifRecorder>(card.palette_rgb(), options_.gif_every);
      animation->add_frame(card.memory());
    }
    if (frame == options_.frames) {
      capture = ScreenCapture::of(card);
      card.deliver_scan_code(escape_make_code);
    }
  }

  std::optional<ScreenCapture> capture;
  std::unique_ptr<GifRecorder> animation;

 private:
  const HeadlessOptions& options_;
  std::uint64_t now_ = 0;
};

std::string write_outputs(const HeadlessOptions& options, VirtualHost& host) {
  std::string error;
  if (!options.raw_path.empty()) error = write_raw(options.raw_path, *host.capture);
  if (error.empty() && !options.png_path.empty()) {
    error = write_indexed_png(options.png_path, *host.capture);
  }
  if (error.empty() && host.animation) error = host.animation->write(options.gif_path);
  return error;
}

// The field and the generator live for the whole run, as in the program image.
FireField field;
RandomGenerator random_generator;

}  // namespace

int run_headless(const HeadlessOptions& options, const Picture& picture, const ColourTable& colours,
                 std::FILE* out, std::FILE* err) {
  field = FireField{};
  random_generator = RandomGenerator{};
  if (!options.gif_path.empty() && options.frames < options.gif_every) {
    std::fprintf(err, "bbsad: --gif needs at least one frame: --frames must be %u or more\n",
                 options.gif_every);
    return 2;
  }
  VirtualHost host(options);
  EmulatedAdapter card(host);
  if (options.frames == 0) {
    // The screen after start-up, before the first frame is drawn.
    if (start_show(card, picture, colours) != StartUp::ready) {
      std::fprintf(err, "bbsad: the emulated card refused mode 101h\n");
      return 1;
    }
    host.capture = ScreenCapture::of(card);
    end_show(card);
  } else if (run_show(card, field, random_generator, picture, colours) != ShowEnd::escape) {
    std::fprintf(err, "bbsad: the emulated card refused mode 101h\n");
    return 1;
  }
  if (const std::string error = write_outputs(options, host); !error.empty()) {
    std::fprintf(err, "bbsad: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(out, "%s  frame %" PRIu64 "\n", sha256_hex(host.capture->indices).c_str(),
               options.frames);
  return 0;
}

}  // namespace bbsad
