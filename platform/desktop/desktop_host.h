#pragma once

namespace bbsad {

struct Picture;
struct ColourTable;

struct DesktopOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: the largest whole multiple that fits
};

// Runs the show in a window. Returns the process exit code.
int run_desktop(const DesktopOptions& options, const Picture& picture, const ColourTable& colours);

}  // namespace bbsad
