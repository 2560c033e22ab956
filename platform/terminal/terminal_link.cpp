#include "platform/terminal/terminal_link.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bbsad {

TerminalLink::Saved TerminalLink::save(int fd) {
  Saved saved;
  saved.fd = fd;
  saved.flags = fcntl(fd, F_GETFL);
  saved.tty = isatty(fd) != 0 && tcgetattr(fd, &saved.modes) == 0;
  return saved;
}

std::string TerminalLink::open() {
  saved_input_ = save(input_);
  if (saved_input_.flags < 0) {
    return "the caller's input (descriptor " + std::to_string(input_) +
           ") is not open: " + std::strerror(errno);
  }
  saved_output_ = save(output_);
  if (saved_output_.flags < 0) {
    return "the caller's output (descriptor " + std::to_string(output_) +
           ") is not open: " + std::strerror(errno);
  }
  open_ = true;
  // Raw: every key as it is typed, no echo, no line editing, no signals
  // from keys (Ctrl+C arrives as a byte and ends the show the same way),
  // and output exactly as written. Input and output are often the same
  // terminal; setting it twice does no harm.
  for (const Saved* saved : {&saved_input_, &saved_output_}) {
    if (!saved->tty) continue;
    termios raw = saved->modes;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(saved->fd, TCSAFLUSH, &raw);
  }
  fcntl(input_, F_SETFL, saved_input_.flags | O_NONBLOCK);
  if (output_ != input_) fcntl(output_, F_SETFL, saved_output_.flags | O_NONBLOCK);
  return {};
}

void TerminalLink::close() {
  if (!open_) return;
  open_ = false;
  // The descriptors are often shared with the shell that started us:
  // blocking again, and the terminal's modes as they were.
  fcntl(output_, F_SETFL, saved_output_.flags);
  fcntl(input_, F_SETFL, saved_input_.flags);
  for (const Saved* saved : {&saved_output_, &saved_input_}) {
    if (saved->tty) tcsetattr(saved->fd, TCSADRAIN, &saved->modes);
  }
}

std::optional<WindowCells> TerminalLink::system_window_size() const {
  for (const int fd : {output_, input_}) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      return WindowCells{size.ws_col, size.ws_row};
    }
  }
  return std::nullopt;
}

}  // namespace bbsad
