// The floor under the desktop host's CPU time: a window that does nothing
// but what any 60 Hz SDL window must, with none of the show's work. Each
// refresh it sleeps, takes the events, fills the rows the fire changes
// with new values and sends them to the display, as bbsad's window does.
// Runs until the window is closed or the process gets SIGINT or SIGTERM.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  // The same surface as bbsad's window uses on X11.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_Window* window =
      SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    std::fprintf(stderr, "bare_window: no 32-bit window surface (%s)\n", SDL_GetError());
    return 1;
  }
  constexpr int first_row = 431;  // the rows a frame of the fire changes
  constexpr int rows = 480 - first_row;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t frame = 1;; ++frame) {
    std::this_thread::sleep_until(start + std::chrono::nanoseconds(frame * 1'000'000'000ull / 60));
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    }
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = first_row; y < 480; ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(pixels + std::ptrdiff_t{y} * surface->pitch);
      for (std::uint32_t x = 0; x < 640; ++x) line[x] = frame * 0x010101u + x;
    }
    SDL_Rect changed{0, first_row, 640, rows};
    SDL_UpdateWindowSurfaceRects(window, &changed, 1);
  }
}
