/*
 * Builds the --version text from the program's name, bbsad's version and a licence line, and
 * writes text to standard output, turning a failed write into exit status 1 with a message on
 * standard error.
 */
#include "adkit/install/tool_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bbsad {

std::string tool_version_text(const std::string& program, ToolLicence licence) {
  std::string text = program + " (bbsad) " BBSAD_VERSION
                               "\n"
                               "Copyright (c) 2026 bbsad developers\n";
  if (licence == ToolLicence::mit) {
    text += "MIT License: free to use, copy, change and share; no warranty (see LICENSE).\n";
  } else {
    text +=
        "GNU General Public License v3 or later, since it links libimagequant (bbsad itself is\n"
        "MIT-licensed): free to use, copy, change and share under its terms; no warranty.\n";
  }
  return text;
}

int print_tool_text(const std::string& program, const std::string& text) {
  // Cleared so an errno left by earlier calls is not reported; when stdio fails without setting
  // it, the message says "write error".
  errno = 0;
  std::fputs(text.c_str(), stdout);
  // fflush forces the buffered text out now, so a full disk or closed pipe shows up here; ferror
  // also catches a failure of the fputs before it.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program.c_str(),
                 errno != 0 ? std::strerror(errno) : "write error");
    return 1;
  }
  return 0;
}

int print_tool_version(const std::string& program, ToolLicence licence) {
  return print_tool_text(program, tool_version_text(program, licence));
}

}  // namespace bbsad
