#include "platform/headless/headless_host.h"

#include <cinttypes>
#include <optional>

#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "platform/emulated/emulated_adapter.h"
#include "platform/headless/screen_capture.h"
#include "show/show_sequence.h"

namespace bbsad {
namespace {

// Time passes only while the show waits, and then instantly; at the last
// frame's retrace the screen is captured and Esc goes down.
class VirtualHost final : public CardHost {
 public:
  explicit VirtualHost(std::uint64_t frames) : frames_(frames) {}

  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }
  void retrace_began(EmulatedAdapter& card) override {
    if (card.retraces_seen() == frames_) {
      capture = ScreenCapture::of(card);
      card.deliver_scan_code(escape_make_code);
    }
  }

  std::optional<ScreenCapture> capture;

 private:
  std::uint64_t frames_;
  std::uint64_t now_ = 0;
};

// The field and the generator live for the whole run, as in the program image.
FireField field;
RandomGenerator random_generator;

}  // namespace

int run_headless(const HeadlessOptions& options, const Picture& picture, std::FILE* out,
                 std::FILE* err) {
  field = FireField{};
  random_generator = RandomGenerator{};
  VirtualHost host(options.frames);
  EmulatedAdapter card(host);
  if (options.frames == 0) {
    // The screen after start-up, before the first frame is drawn.
    if (!start_show(card, picture)) {
      std::fprintf(err, "bbsad: the emulated card refused mode 101h\n");
      return 1;
    }
    host.capture = ScreenCapture::of(card);
    end_show(card);
  } else if (run_show(card, field, random_generator, picture) != ShowEnd::escape) {
    std::fprintf(err, "bbsad: the emulated card refused mode 101h\n");
    return 1;
  }
  const ScreenCapture& capture = *host.capture;
  if (!options.raw_path.empty()) {
    if (const std::string error = write_raw(options.raw_path, capture); !error.empty()) {
      std::fprintf(err, "bbsad: %s\n", error.c_str());
      return 1;
    }
  }
  if (!options.png_path.empty()) {
    if (const std::string error = write_indexed_png(options.png_path, capture); !error.empty()) {
      std::fprintf(err, "bbsad: %s\n", error.c_str());
      return 1;
    }
  }
  std::fprintf(out, "%s  frame %" PRIu64 "\n", sha256_hex(capture.indices).c_str(), options.frames);
  return 0;
}

}  // namespace bbsad
