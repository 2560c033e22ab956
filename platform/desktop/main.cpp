#include <cstdio>

#include "platform/desktop/command_line.h"

#ifndef BBSAD_VERSION
#define BBSAD_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  const bbsad::CommandLine line = bbsad::parse_command_line(argc, argv);
  switch (line.mode) {
    case bbsad::CommandLine::Mode::help:
      std::fputs(bbsad::usage_text, stdout);
      return 0;
    case bbsad::CommandLine::Mode::version:
      std::puts("bbsad " BBSAD_VERSION);
      return 0;
    case bbsad::CommandLine::Mode::error:
      std::fprintf(stderr, "bbsad: %s (see bbsad --help)\n", line.error.c_str());
      return 2;
    case bbsad::CommandLine::Mode::headless:
      return bbsad::run_headless(line.headless, stdout, stderr);
    case bbsad::CommandLine::Mode::show:
      break;
  }
  return bbsad::run_desktop(line.desktop);
}
