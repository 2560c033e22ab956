#pragma once

#include <string>

namespace bbsad {

// The licence a tool is covered by: MIT, or the GPL-3 where it links
// libimagequant.
enum class ToolLicence : bool { mit, gpl3 };

// What a sysop's tool prints for --version, in the form help2man reads: its
// name, bbsad's version, the copyright and the licence.
std::string tool_version_text(const std::string& program, ToolLicence licence);

// Writes text to standard output and makes sure it got there (a full disk
// or a closed pipe is an error); the tool's exit status: 0, or 1 with a
// message naming program.
int print_tool_text(const std::string& program, const std::string& text);

// print_tool_text of tool_version_text.
int print_tool_version(const std::string& program, ToolLicence licence);

}  // namespace bbsad
