#include "platform/desktop/desktop_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "platform/desktop/scan_codes.h"
#include "platform/emulated/emulated_adapter.h"
#include "platform/headless/screen_capture.h"
#include "show/show_sequence.h"

namespace bbsad {
namespace {

using Clock = std::chrono::steady_clock;

// The card's monitor: a window that shows the visible frame at each retrace
// of a 60 Hz clock kept by the host's timer, and a keyboard that feeds the
// card's data port.
class WindowHost final : public CardHost {
 public:
  explicit WindowHost(const DesktopOptions& options) : options_(options) {}
  ~WindowHost() override { close(); }

  std::uint64_t now_ns() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count());
  }
  void idle_until(std::uint64_t t_ns) override {
    std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(t_ns));
  }
  bool accept_mode_set() override { return open(); }
  void text_mode_set(EmulatedAdapter& /*card*/) override { close(); }
  void retrace_began(EmulatedAdapter& card) override {
    present(card);
    handle_events(card);
  }

  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  bool open();
  void close();
  void present(const EmulatedAdapter& card);
  void handle_events(EmulatedAdapter& card);
  void toggle_fullscreen();
  static void save_screenshot(const EmulatedAdapter& card);
  [[nodiscard]] int initial_scale() const;

  DesktopOptions options_;
  Clock::time_point start_ = Clock::now();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_ready_ = false;
  bool closing_ = false;
  std::string failure_;
  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(EmulatedAdapter::visible_size);
};

int WindowHost::initial_scale() const {
  if (options_.scale > 0) return options_.scale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int fit = std::min((usable.w - 32) / 640, (usable.h - 64) / 480);
  return std::clamp(fit, 1, 8);
}

bool WindowHost::open() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    failure_ = std::string("no display to show the window on (") + SDL_GetError() + ")";
    return false;
  }
  video_ready_ = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const int scale = initial_scale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("bbsad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                             480 * scale, flags);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 640, 480);
  }
  if (texture_ == nullptr) {
    failure_ = std::string("cannot make the window (") + SDL_GetError() + ")";
    close();
    return false;
  }
  // Whole multiples of 640x480, black bars around the rest.
  SDL_RenderSetLogicalSize(renderer_, 640, 480);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

void WindowHost::close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_ready_) SDL_Quit();
  video_ready_ = false;
}

void WindowHost::present(const EmulatedAdapter& card) {
  if (texture_ == nullptr) return;
  const auto palette = card.palette_rgb();
  std::uint32_t colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | (std::uint32_t{palette[3 * i]} << 16) |
                 (std::uint32_t{palette[3 * i + 1]} << 8) | palette[3 * i + 2];
  }
  const std::uint8_t* screen = card.memory();
  for (std::size_t i = 0; i < EmulatedAdapter::visible_size; ++i) pixels_[i] = colours[screen[i]];
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), 640 * sizeof(std::uint32_t));
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void WindowHost::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Saves the screen as bbsad-0001.png, bbsad-0002.png, ... in the current
// directory, never over an existing file.
void WindowHost::save_screenshot(const EmulatedAdapter& card) {
  for (int number = 1; number <= 9999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "bbsad-%04d.png", number);
    if (std::FILE* existing = std::fopen(name, "rb")) {
      std::fclose(existing);
      continue;
    }
    const std::string error = write_indexed_png(name, ScreenCapture::of(card));
    if (error.empty()) {
      std::fprintf(stderr, "bbsad: screenshot saved to %s\n", name);
    } else {
      std::fprintf(stderr, "bbsad: %s\n", error.c_str());
    }
    return;
  }
  std::fprintf(stderr, "bbsad: no screenshot saved: bbsad-0001.png to bbsad-9999.png all exist\n");
}

void WindowHost::handle_events(EmulatedAdapter& card) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      closing_ = true;  // window closed, SIGINT or SIGTERM
    } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Scancode scancode = event.key.keysym.scancode;
      if (down && event.key.repeat == 0 &&
          (scancode == SDL_SCANCODE_F11 ||
           (scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0))) {
        toggle_fullscreen();
      }
      if (down && event.key.repeat == 0 &&
          (scancode == SDL_SCANCODE_F12 || scancode == SDL_SCANCODE_PRINTSCREEN)) {
        save_screenshot(card);
      }
      const SetOneKey key = set_one_key(scancode);
      if (key.code == 0) continue;
      if (key.extended) card.deliver_scan_code(0xE0);
      card.deliver_scan_code(down ? key.code : static_cast<std::uint8_t>(key.code | 0x80));
    }
  }
  // A close request ends the show through its own stop test, as if Esc
  // were held down from now on.
  if (closing_) card.deliver_scan_code(escape_make_code);
}

FireField field;
RandomGenerator random_generator;

}  // namespace

int run_desktop(const DesktopOptions& options, const Picture& picture) {
  WindowHost host(options);
  EmulatedAdapter card(host);
  if (run_show(card, field, random_generator, picture) == ShowEnd::mode_unavailable) {
    std::fprintf(stderr,
                 "bbsad: cannot show 640x480 with 256 colours: %s\n"
                 "bbsad: without a display, bbsad --headless --frames N renders frames to files\n",
                 host.failure().c_str());
    return 1;
  }
  return 0;
}

}  // namespace bbsad
