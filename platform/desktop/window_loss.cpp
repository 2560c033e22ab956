/*
 * In an X11 build, installs an Xlib error handler that swallows BadWindow and BadDrawable errors
 * about the SDL window alone. It sets a flag the host polls each frame and passes every other
 * error to the handler it replaced. When the window is not on X11, start does nothing, and stop
 * then does nothing either.
 */
#include "platform/desktop/window_loss.h"

#include <SDL2/SDL_syswm.h>

namespace bbsad {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib's handler is process-wide, and a handler may not call Xlib: the
// state it needs is here.
Display* display = nullptr;
::Window watched = 0;
XErrorHandler previous = nullptr;
volatile bool lost = false;

int take_window_errors(Display* from, XErrorEvent* error) {
  if (error->resourceid == watched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    lost = true;
    return 0;
  }
  return previous != nullptr ? previous(from, error) : 0;
}

}  // namespace

void WindowLossWatch::start(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  display = info.info.x11.display;
  watched = info.info.x11.window;
  lost = false;
  previous = XSetErrorHandler(take_window_errors);
  started_ = true;
}

bool WindowLossWatch::window_lost() {
  return lost;
}

void WindowLossWatch::stop() {
  if (!started_) return;
  // Syncing first makes errors already in flight reach this handler rather than the restored one.
  XSync(display, False);
  XSetErrorHandler(previous);
  started_ = false;
}

#else

void WindowLossWatch::start(SDL_Window* /*window*/) {}
bool WindowLossWatch::window_lost() {
  return false;
}
void WindowLossWatch::stop() {}

#endif

}  // namespace bbsad
