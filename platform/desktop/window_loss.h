#pragma once

#include <SDL2/SDL.h>

namespace bbsad {

// Notices when the window is destroyed from outside (another X client, a
// window manager gone wrong). SDL gets no event for it, and Xlib's own
// handler would end the program with status 1 at the next error about the
// window, before the show's normal shutdown. Errors about the window are
// taken in here instead, and the loss is reported so that the host can
// end the show as if it were closed. Elsewhere than X11 it does nothing.
class WindowLossWatch {
 public:
  WindowLossWatch() = default;
  WindowLossWatch(const WindowLossWatch&) = delete;
  WindowLossWatch& operator=(const WindowLossWatch&) = delete;
  ~WindowLossWatch() { stop(); }

  void start(SDL_Window* window);
  [[nodiscard]] static bool window_lost();
  // Once the window is destroyed: takes in the errors still on their way,
  // then gives Xlib its handler back. Before SDL_Quit.
  void stop();

 private:
  bool started_ = false;
};

}  // namespace bbsad
