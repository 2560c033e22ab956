#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "platform/terminal/terminal_input.h"

namespace bbsad {

// The caller's connection: standard input and output, or a telnet socket
// a BBS handed over. Opening it puts a terminal into raw mode and the
// descriptors into non-blocking mode; closing it (or destroying it) gives
// back both as they were found.
class TerminalLink {
 public:
  TerminalLink(int input, int output, bool telnet)
      : input_(input), output_(output), telnet_(telnet) {}
  TerminalLink(const TerminalLink&) = delete;
  TerminalLink& operator=(const TerminalLink&) = delete;
  ~TerminalLink() { close(); }

  // Returns an error, or empty.
  std::string open();
  void close();

  [[nodiscard]] int input() const { return input_; }
  [[nodiscard]] int output() const { return output_; }
  [[nodiscard]] bool telnet() const { return telnet_; }
  // The terminal's size as the system knows it (TIOCGWINSZ), if it does.
  [[nodiscard]] std::optional<WindowCells> system_window_size() const;

 private:
  struct Saved {
    int fd = -1;
    int flags = 0;
    bool tty = false;
    termios modes{};
  };
  static Saved save(int fd);

  int input_;
  int output_;
  bool telnet_;
  bool open_ = false;
  Saved saved_input_;
  Saved saved_output_;
};

}  // namespace bbsad
