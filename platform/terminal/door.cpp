#include "platform/terminal/door.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/terminal/drop_file.h"

namespace bbsad {
namespace {

constexpr std::string_view needs_ansi =
    "This advertisement needs a terminal that shows ANSI colours.\r\n";

// The handle a DOOR32.SYS names must be a socket this process holds.
std::string check_socket(int handle, const std::string& path) {
  struct stat file {};
  if (fstat(handle, &file) != 0) {
    return path + " line 2: the comm handle " + std::to_string(handle) +
           " is not open in this process (" + std::strerror(errno) +
           "): the BBS must let the door inherit the caller's socket";
  }
  if (!S_ISSOCK(file.st_mode)) {
    return path + " line 2: the comm handle " + std::to_string(handle) +
           " is not a socket: comm type 2 needs the caller's telnet connection";
  }
  return {};
}

// A caller whose terminal draws no ANSI is told so in plain text.
void tell_plain(int fd) {
  std::signal(SIGPIPE, SIG_IGN);
  std::string_view left = needs_ansi;
  while (!left.empty()) {
    const ssize_t done = write(fd, left.data(), left.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;  // the caller has gone: nothing more to say
    left.remove_prefix(static_cast<std::size_t>(done));
  }
}

}  // namespace

int run_door(const TerminalOptions& options, Artwork artwork, std::FILE* err) {
  const DropFileReading reading = read_drop_file(options.door_path);
  if (!reading.ok()) {
    std::fprintf(err, "bbsad: %s\n", reading.error.c_str());
    return terminal_exit::failed;
  }
  const DropFile& drop = reading.drop;
  CallerLink caller;
  if (drop.link == DropFile::Link::telnet_socket) {
    if (std::string error = check_socket(drop.socket, options.door_path); !error.empty()) {
      std::fprintf(err, "bbsad: %s\n", error.c_str());
      return terminal_exit::failed;
    }
    caller = CallerLink{drop.socket, drop.socket, true, std::nullopt};
  }
  if (!drop.ansi) {
    tell_plain(caller.output);
    return terminal_exit::shown;
  }
  caller.seconds_left = drop.seconds_left;
  TerminalOptions door_options = options;
  // A door's callers are on BBS clients unless the sysop says otherwise.
  if (!options.kind_given) door_options.kind = TerminalChoice::ansi;
  return play_in_terminal(door_options, caller, artwork, err);
}

}  // namespace bbsad
