#include "platform/desktop/desktop_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adkit/picture/icon.h"
#include "platform/desktop/scan_codes.h"
#include "platform/desktop/screenshot_saver.h"
#include "platform/desktop/window_loss.h"
#include "platform/emulated/show_session.h"
#include "platform/emulated/true_colour_frame.h"
#include "platform/headless/screen_capture.h"

namespace bbsad {
namespace {

using Clock = std::chrono::steady_clock;

// The card's monitor: a window that shows the visible frame at each retrace
// of a 60 Hz clock kept by the host's timer, and a keyboard that feeds the
// card's data port.
//
// The window is drawn through its own surface, not a renderer: once the
// picture is up only the fire's rows change, and a surface lets exactly
// those rows be converted, scaled and sent to the display each frame.
// A renderer redraws the whole window every frame, which without a GPU
// costs far more than the show itself.
class WindowHost final : public CardHost {
 public:
  WindowHost(const DesktopOptions& options, Artwork artwork)
      : options_(options), artwork_(artwork) {}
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
  SDL_Surface* drawing_surface(SDL_Surface* window_surface);
  SDL_Rect shrink_into(const EmulatedAdapter& card, TrueColourFrame::Rows rows,
                       SDL_Surface* target);
  void set_icon();
  void handle_events(EmulatedAdapter& card);
  void toggle_fullscreen();
  [[nodiscard]] SDL_Rect initial_placement() const;

  DesktopOptions options_;
  Artwork artwork_;  // what the icon is drawn from
  Clock::time_point start_ = Clock::now();
  SDL_Window* window_ = nullptr;
  bool video_ready_ = false;
  bool closing_ = false;
  // The window was resized, uncovered or made new: redraw all of it.
  bool redraw_all_ = true;
  std::string failure_;
  // Draws the frame in the window's own pixels where those are 32-bit
  // (nearly everywhere); otherwise into a 32-bit copy that SDL converts.
  Uint32 pixel_format_ = SDL_PIXELFORMAT_ARGB8888;
  std::optional<TrueColourFrame> frame_;
  SDL_Surface* converted_ = nullptr;  // the 32-bit copy, when needed
  // The whole frame at 640x480, shrunk from here into a smaller window.
  SDL_Surface* unscaled_ = nullptr;
  ScreenshotSaver screenshots_;
  WindowLossWatch loss_watch_;
};

// The window's first place: the scale asked for, or the largest whole
// multiple that fits the screen's usable area (room left for the window's
// frame), centred in that area. A scale too large for it is brought down to
// what fits; on a screen smaller than 640x480 the window takes what there is
// and the picture shrinks to it.
SDL_Rect WindowHost::initial_placement() const {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    const int scale = std::max(options_.scale, 1);
    return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale};
  }
  const int room_w = usable.w - 32;
  const int room_h = usable.h - 64;
  const int fit = std::clamp(std::min(room_w / 640, room_h / 480), 1, 8);
  int scale = options_.scale > 0 ? options_.scale : fit;
  if (scale > fit) {
    std::fprintf(stderr,
                 "bbsad: --scale %d does not fit the screen (%dx%d free); using --scale %d\n",
                 scale, usable.w, usable.h, fit);
    scale = fit;
  }
  const int w = std::max(1, std::min(640 * scale, usable.w));
  const int h = std::max(1, std::min(480 * scale, usable.h));
  return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

bool WindowHost::open() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    failure_ = std::string("no display to show the window on (") + SDL_GetError() + ")";
    return false;
  }
  video_ready_ = true;
  // Without a display SDL falls back to drivers that draw nowhere, and the
  // show would run unseen until killed. Those are for a user who names them.
  const std::string driver = SDL_GetCurrentVideoDriver();
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if ((chosen == nullptr || *chosen == '\0') && (driver == "offscreen" || driver == "dummy")) {
    failure_ = "no display to show the window on (SDL found only its " + driver + " driver)";
    close();
    return false;
  }
  // On X11 the window's surface can be the X server's shared-memory image,
  // which takes just the changed rows; SDL's default there is a GPU texture
  // that redraws the whole window on every update (on the CPU where GL is
  // software, as under Xvfb). Elsewhere SDL's own choice stands.
  if (driver == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  const SDL_Rect place = initial_placement();
  // On a high-density screen the window's surface then has the screen's
  // own pixels, and the scale fits those.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("bbsad", place.x, place.y, place.w, place.h, flags);
  SDL_Surface* surface = window_ != nullptr ? SDL_GetWindowSurface(window_) : nullptr;
  if (surface == nullptr) {
    failure_ = std::string("cannot make the window (") + SDL_GetError() + ")";
    close();
    return false;
  }
  const SDL_PixelFormat& format = *surface->format;
  if (format.BytesPerPixel == 4 && !SDL_ISPIXELFORMAT_INDEXED(format.format)) {
    pixel_format_ = format.format;
    frame_.emplace(PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask});
  } else {
    frame_.emplace(argb8888);
  }
  set_icon();
  loss_watch_.start(window_);
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

// The same icon the desktop's menus show, drawn from the picture on show.
void WindowHost::set_icon() {
  constexpr int size = 64;
  std::vector<std::uint8_t> rgba = draw_icon(artwork_.picture, artwork_.colours, size);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), size, size, 32, size * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // a window without an icon is still the show
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void WindowHost::close() {
  if (converted_ != nullptr) SDL_FreeSurface(converted_);
  if (unscaled_ != nullptr) SDL_FreeSurface(unscaled_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  loss_watch_.stop();
  converted_ = nullptr;
  unscaled_ = nullptr;
  window_ = nullptr;
  if (video_ready_) SDL_Quit();
  video_ready_ = false;
}

// The window's surface, or the 32-bit copy of it, made anew (and so to be
// drawn whole) when the window's size changed.
SDL_Surface* WindowHost::drawing_surface(SDL_Surface* window_surface) {
  if (window_surface->format->format == pixel_format_) return window_surface;
  if (converted_ == nullptr || converted_->w != window_surface->w ||
      converted_->h != window_surface->h) {
    if (converted_ != nullptr) SDL_FreeSurface(converted_);
    converted_ =
        SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32, pixel_format_);
    redraw_all_ = true;
  }
  return converted_;
}

// A window smaller than 640x480 shows the whole frame shrunk to the largest
// 4:3 area that fits, centred, nearest-neighbour: the changed rows go into a
// 640x480 copy, and all of it is scaled into the window. Returns that area.
SDL_Rect WindowHost::shrink_into(const EmulatedAdapter& card, TrueColourFrame::Rows rows,
                                 SDL_Surface* target) {
  if (unscaled_ == nullptr) {
    unscaled_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, pixel_format_);
    if (unscaled_ == nullptr) return {};
    rows = TrueColourFrame::all_rows;
  }
  if (SDL_LockSurface(unscaled_) != 0) return {};
  frame_->draw(card, rows,
               {static_cast<std::uint32_t*>(unscaled_->pixels),
                static_cast<std::size_t>(unscaled_->pitch) / sizeof(std::uint32_t), 640, 480});
  SDL_UnlockSurface(unscaled_);
  SDL_Rect area{0, 0, target->w, target->w * 3 / 4};
  if (area.h > target->h) area = {0, 0, target->h * 4 / 3, target->h};
  area.x = (target->w - area.w) / 2;
  area.y = (target->h - area.h) / 2;
  if (area.w < 1 || area.h < 1 || SDL_BlitScaled(unscaled_, nullptr, target, &area) != 0) return {};
  return area;
}

// The changed rows to the window at the largest whole multiple of 640x480
// that fits (or shrunk, in a window smaller than that), centred, with the
// bars black, and only they go to the display.
void WindowHost::present(const EmulatedAdapter& card) {
  if (window_ == nullptr || WindowLossWatch::window_lost()) return;
  TrueColourFrame::Rows rows = frame_->changes(card);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
  SDL_Surface* target = surface != nullptr ? drawing_surface(surface) : nullptr;
  if (target == nullptr) return;
  if (redraw_all_) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    rows = TrueColourFrame::all_rows;
  }
  if (rows.empty()) return;
  const int scale = std::min(target->w / 640, target->h / 480);
  SDL_Rect drawn{};
  if (scale == 0) {
    drawn = shrink_into(card, rows, target);
  } else {
    const int top = (target->h - 480 * scale) / 2;
    if (SDL_LockSurface(target) != 0) return;
    frame_->draw(card, rows,
                 {static_cast<std::uint32_t*>(target->pixels),
                  static_cast<std::size_t>(target->pitch) / sizeof(std::uint32_t), target->w,
                  target->h, (target->w - 640 * scale) / 2, top, scale});
    SDL_UnlockSurface(target);
    drawn = {0, top + rows.first * scale, target->w, rows.count() * scale};
  }
  const SDL_Rect whole{0, 0, target->w, target->h};
  SDL_Rect changed{};
  if (SDL_IntersectRect(&drawn, &whole, &changed) == SDL_FALSE) return;
  if (target != surface) SDL_BlitSurface(target, &changed, surface, &changed);
  if (redraw_all_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
  redraw_all_ = false;
}

void WindowHost::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowHost::handle_events(EmulatedAdapter& card) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      closing_ = true;  // window closed, SIGINT or SIGTERM
    } else if (event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
      redraw_all_ = true;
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
        screenshots_.save(ScreenCapture::of(card));
      }
      const SetOneKey key = set_one_key(scancode);
      if (key.code == 0) continue;
      if (key.extended) card.deliver_scan_code(0xE0);
      card.deliver_scan_code(down ? key.code : static_cast<std::uint8_t>(key.code | 0x80));
    }
  }
  // A close request, or the window destroyed from outside, ends the show
  // through its own stop test, as if Esc were held down from now on.
  if (closing_ || WindowLossWatch::window_lost()) card.deliver_scan_code(escape_make_code);
}

}  // namespace

int run_desktop(const DesktopOptions& options, Artwork artwork) {
  WindowHost host(options, artwork);
  const auto session = std::make_unique<ShowSession>(host, artwork);
  if (session->run() != ShowEnd::escape) {
    std::fprintf(stderr,
                 "bbsad: cannot show 640x480 with 256 colours: %s\n"
                 "bbsad: without a display, bbsad --headless --frames N renders frames to files\n",
                 host.failure().c_str());
    return 1;
  }
  return 0;
}

}  // namespace bbsad
