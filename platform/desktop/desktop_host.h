#pragma once

#include "platform/emulated/show_session.h"

namespace bbsad {

struct DesktopOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: the largest whole multiple that fits
};

// Runs the show in a window. Returns the process exit code.
int run_desktop(const DesktopOptions& options, Artwork artwork);

}  // namespace bbsad
