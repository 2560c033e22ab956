#pragma once

#include <cstdio>

#include "platform/emulated/show_session.h"
#include "platform/terminal/terminal_host.h"

namespace bbsad {

// bbsad --door=DROPFILE: the show as a BBS door. The drop file (DOOR32.SYS
// or DOOR.SYS) says where the caller is (a telnet socket, or standard input
// and output), whether their terminal draws ANSI, and how much of their
// time is left; the show ends when it is up. Returns the exit code.
int run_door(const TerminalOptions& options, Artwork artwork, std::FILE* err);

}  // namespace bbsad
