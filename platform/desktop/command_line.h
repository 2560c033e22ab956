#pragma once

#include <string>

#include "platform/desktop/desktop_host.h"
#include "platform/headless/headless_host.h"

namespace bbsad {

struct CommandLine {
  enum class Mode { show, headless, help, version, error };
  Mode mode = Mode::show;
  DesktopOptions desktop;
  HeadlessOptions headless;
  std::string picture_path;  // empty: the built-in picture
  std::string error;         // with Mode::error: what is wrong
};

CommandLine parse_command_line(int argc, const char* const* argv);

extern const char* const usage_text;
extern const char* const version_text;

}  // namespace bbsad
