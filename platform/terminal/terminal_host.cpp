#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/terminal/pacing.h"
#include "platform/terminal/telnet_codes.h"
#include "platform/terminal/terminal_link.h"

namespace bbsad {
namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal has to answer the host's questions (its attributes,
// the cursor's position, the telnet window size) before the show starts.
constexpr std::uint64_t answer_wait_ns = 300'000'000;
// How long the last bytes and the terminal's restoring sequences may take
// to leave at the end, at the slowest pace; a link that takes longer is
// not waited for.
constexpr std::uint64_t farewell_wait_ns = 2'000'000'000;
// How long the last frame of --frames may take to send: a whole sixel
// screen at a slow pace takes long, but not for ever.
constexpr std::uint64_t last_frame_wait_ns = 60'000'000'000;
// How many bytes one pass reads from the caller before it writes again.
constexpr std::size_t read_chunk = 4096;
constexpr int reads_per_pass = 16;
// A key that is not Esc, pressed and let go: its break code replaces a
// held Esc at the keyboard's data port.
constexpr std::uint8_t other_key_break_code = 0xB9;  // Space, let go

// Signals only raise flags; the frame loop reads them.
volatile std::sig_atomic_t hang_up_signal = 0;
volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t resize_signal = 0;

void on_signal(int number) {
  if (number == SIGHUP) hang_up_signal = 1;
  if (number == SIGINT || number == SIGTERM) stop_signal = 1;
  if (number == SIGWINCH) resize_signal = 1;
}

// The handlers while the show runs, and the ones before it afterwards.
class SignalWatch {
 public:
  SignalWatch() {
    hang_up_signal = 0;
    stop_signal = 0;
    resize_signal = 0;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal ends the wait in poll()
    for (std::size_t i = 0; i < count; ++i) sigaction(numbers[i], &action, &previous_[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // A caller that goes away is an EPIPE from write, not the end of us.
    sigaction(SIGPIPE, &ignore, &previous_pipe_);
  }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  ~SignalWatch() {
    for (std::size_t i = 0; i < count; ++i) sigaction(numbers[i], &previous_[i], nullptr);
    sigaction(SIGPIPE, &previous_pipe_, nullptr);
  }

 private:
  static constexpr int numbers[] = {SIGHUP, SIGINT, SIGTERM, SIGWINCH};
  static constexpr std::size_t count = std::size(numbers);
  struct sigaction previous_[count] {};
  struct sigaction previous_pipe_ {};
};

// Why the show ended.
enum class Ending : std::uint8_t { none, escape, last_frame, time_up, stopped, caller_lost };

// The terminal's modes for the show, and the text mode given back after
// it. BBS clients have no alternate screen: their screen is cleared.
std::string mode_set_up(const EncoderOptions& options) {
  if (options.kind == TerminalKind::ansi) {
    return options.ice_colours ? "\x1B[?25l\x1B[?33h" : "\x1B[?25l";
  }
  return "\x1B[?1049h\x1B[?25l";
}

std::string text_mode(const EncoderOptions& options) {
  if (options.kind == TerminalKind::ansi) {
    return options.ice_colours ? "\x1B[0m\x1B[?33l\x1B[2J\x1B[H\x1B[?25h"
                               : "\x1B[0m\x1B[2J\x1B[H\x1B[?25h";
  }
  return "\x1B[0m\x1B[?25h\x1B[?1049l";
}

// The card's monitor is the caller's terminal: a real-time 60 Hz retrace
// clock, as in the window, with the link's I/O done while the show waits
// for the retrace. At each retrace the caller's keys reach the card, and
// the screen is encoded and sent if the previous frame has left; frames the
// link has no room for are skipped (the encoder sends what changed since
// the frame it last sent, so nothing is lost but time).
class TerminalCardHost final : public CardHost {
 public:
  TerminalCardHost(const TerminalOptions& options, const CallerLink& caller, TerminalLink& link)
      : options_(options),
        link_(link),
        input_(caller.telnet),
        output_(caller.output, options.baud / 10) {
    if (caller.seconds_left) {
      time_limit_ns_ = *caller.seconds_left * 1'000'000'000ULL;
    }
  }

  std::uint64_t now_ns() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count());
  }
  void idle_until(std::uint64_t t_ns) override { serve_until(t_ns); }
  void show_started(EmulatedAdapter& card) override {
    if (options_.frames == 0) {
      send_last_frame(card);
    } else if (ending_ == Ending::none && output_.clear()) {
      send_frame(card);
    }
  }
  void retrace_began(EmulatedAdapter& card) override;
  void text_mode_set(EmulatedAdapter& card) override;

  // Before the show: asks the terminal what it is and how large, and
  // waits a moment for the answers.
  void ask_terminal(bool ask_attributes);
  void start_encoder(const EncoderOptions& options, Artwork artwork);
  [[nodiscard]] const std::optional<DeviceAttributes>& attributes() const { return attributes_; }
  [[nodiscard]] std::optional<WindowCells> window() const { return window_; }
  [[nodiscard]] Ending ending() const { return ending_; }
  [[nodiscard]] const std::string& lost_because() const { return lost_because_; }

 private:
  void serve(std::uint64_t now_ns);
  void serve_until(std::uint64_t t_ns);
  void read_caller(std::uint64_t now_ns);
  void take_news(EmulatedAdapter* card);
  void end(Ending why) {
    if (ending_ == Ending::none || ending_ == Ending::last_frame) ending_ = why;
  }
  void lose_caller(std::string why) {
    if (ending_ != Ending::caller_lost) lost_because_ = std::move(why);
    end(Ending::caller_lost);
  }
  void send_frame(const EmulatedAdapter& card);
  void send_last_frame(const EmulatedAdapter& card);
  void send(std::string_view bytes);
  // Sends everything queued, at the link's pace, unless the show is being
  // ended by the caller (or the link) meanwhile, or `give_up_ns` passes.
  void drain(std::uint64_t give_up_ns);
  void resize(const WindowCells& window, bool redraw_anyway);

  const TerminalOptions& options_;
  TerminalLink& link_;
  Clock::time_point start_ = Clock::now();
  CallerInput input_;
  PacedOutput output_;
  std::unique_ptr<ScreenEncoder> encoder_;
  std::string frame_bytes_;
  std::string wire_bytes_;
  std::optional<std::uint64_t> time_limit_ns_;
  std::optional<DeviceAttributes> attributes_;
  std::optional<WindowCells> window_;
  std::optional<CursorPosition> cursor_;
  bool input_open_ = true;
  Ending ending_ = Ending::none;
  std::string lost_because_;
};

void TerminalCardHost::send(std::string_view bytes) {
  if (!link_.telnet()) {
    output_.add(bytes);
    return;
  }
  wire_bytes_.clear();
  telnet::append_data(bytes, wire_bytes_);
  output_.add(wire_bytes_);
}

void TerminalCardHost::send_frame(const EmulatedAdapter& card) {
  frame_bytes_.clear();
  encoder_->encode_frame(card, frame_bytes_);
  send(frame_bytes_);
}

void TerminalCardHost::read_caller(std::uint64_t now_ns) {
  std::uint8_t buffer[read_chunk];
  for (int i = 0; i < reads_per_pass && input_open_; ++i) {
    const ssize_t got = read(link_.input(), buffer, sizeof buffer);
    if (got > 0) {
      input_.feed(buffer, static_cast<std::size_t>(got), now_ns);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    input_open_ = false;  // end of input, or a hang-up (EIO, ECONNRESET)
    lose_caller(got == 0 ? "end of input" : std::strerror(errno));
  }
  input_.tick(now_ns);
  if (std::string replies = input_.take_replies(); !replies.empty()) output_.add(replies);
}

// One pass of the link's work: what the caller sent, what the pace lets go.
void TerminalCardHost::serve(std::uint64_t now_ns) {
  if (input_open_) read_caller(now_ns);
  if (!output_.pump(now_ns)) lose_caller(std::strerror(output_.lost_error()));
  if (hang_up_signal != 0) lose_caller("hang-up (SIGHUP)");
  if (stop_signal != 0) end(Ending::stopped);
}

void TerminalCardHost::serve_until(std::uint64_t t_ns) {
  for (;;) {
    std::uint64_t now = now_ns();
    serve(now);
    now = now_ns();
    if (now >= t_ns) return;
    std::uint64_t wake = t_ns;
    pollfd fds[2] = {};
    nfds_t count = 0;
    if (input_open_) fds[count++] = {link_.input(), POLLIN, 0};
    if (output_.wants_writable()) {
      const std::uint64_t next = output_.next_write_ns(now);
      if (next <= now) {
        fds[count++] = {link_.output(), POLLOUT, 0};
      } else {
        wake = std::min(wake, next);
      }
    }
    if (const auto deadline = input_.deadline()) wake = std::min(wake, std::max(*deadline, now));
    const std::uint64_t wait = wake - now;
    const timespec timeout{static_cast<time_t>(wait / 1'000'000'000),
                           static_cast<long>(wait % 1'000'000'000)};
    ppoll(fds, count, &timeout, nullptr);  // a signal, input, room to write, or time
  }
}

// A new size from the caller's telnet client lays the cells out again if
// it changes them; a window resized under a terminal (SIGWINCH) is drawn
// again in any case, since a terminal may have lost or moved what it showed.
void TerminalCardHost::resize(const WindowCells& window, bool redraw_anyway) {
  window_ = window;
  if (!encoder_) return;
  const CellSize cells = cells_for(window);
  const CellSize& now = encoder_->options().size;
  const bool same = cells.columns == now.columns && cells.lines == now.lines;
  if (same && !redraw_anyway) return;
  // The frame under way is for the old screen: drop what is left of it.
  output_.drop_unsent();
  if (same) {
    encoder_->invalidate();
  } else {
    encoder_->resize(cells);
  }
}

// The caller's keys and answers since the last look.
void TerminalCardHost::take_news(EmulatedAdapter* card) {
  const CallerNews news = input_.take_news();
  if (news.attributes) attributes_ = news.attributes;
  if (news.cursor) cursor_ = news.cursor;
  if (news.window && news.window->columns > 0 && news.window->lines > 0) {
    resize(*news.window, false);
  }
  if (news.interrupt) end(Ending::stopped);
  // Without a card (before the show, or while the last frame goes out) an
  // Esc ends it all the same.
  if (news.last_key == CallerNews::Key::escape) {
    if (card != nullptr) card->deliver_scan_code(escape_make_code);
    end(Ending::escape);
  } else if (news.last_key == CallerNews::Key::other && card != nullptr) {
    card->deliver_scan_code(other_key_break_code);
  }
}

void TerminalCardHost::retrace_began(EmulatedAdapter& card) {
  const std::uint64_t now = now_ns();
  serve(now);
  take_news(&card);
  if (resize_signal != 0) {
    resize_signal = 0;
    if (const auto size = link_.system_window_size()) resize(*size, true);
  }
  if (time_limit_ns_ && now >= *time_limit_ns_) end(Ending::time_up);
  if (ending_ != Ending::none) {
    card.deliver_scan_code(escape_make_code);  // held, as for a window closed
    return;
  }
  if (card.retraces_seen() >= options_.frames) {
    send_last_frame(card);
    return;
  }
  if (output_.clear()) send_frame(card);
}

// The last frame of --frames: whatever was skipped, the caller sees this
// one whole, after the one under way, unless Esc or a hang-up comes first.
void TerminalCardHost::send_last_frame(const EmulatedAdapter& card) {
  ending_ = Ending::last_frame;
  drain(now_ns() + last_frame_wait_ns);
  if (ending_ != Ending::last_frame) return;
  send_frame(card);
  drain(now_ns() + last_frame_wait_ns);
}

void TerminalCardHost::drain(std::uint64_t give_up_ns) {
  while (!output_.idle() && !output_.lost()) {
    const std::uint64_t now = now_ns();
    if (now >= give_up_ns) return;
    serve_until(std::min(give_up_ns, now + 5'000'000));
    take_news(nullptr);
    if (ending_ != Ending::none && ending_ != Ending::last_frame) return;
  }
}

void TerminalCardHost::text_mode_set(EmulatedAdapter& /*card*/) {
  if (ending_ == Ending::caller_lost) return;  // nobody to tell
  if (ending_ != Ending::last_frame) output_.drop_unsent();
  send(text_mode(encoder_->options()));
  const std::uint64_t give_up = now_ns() + farewell_wait_ns;
  while (!output_.idle() && !output_.lost() && now_ns() < give_up) {
    serve_until(std::min(give_up, now_ns() + 5'000'000));
  }
  // And out of the system's queue too, so that nothing stays queued when
  // the BBS takes the caller back.
  while (!output_.clear() && now_ns() < give_up) serve_until(now_ns() + 2'000'000);
}

void TerminalCardHost::ask_terminal(bool ask_attributes) {
  std::string questions;
  if (link_.telnet()) output_.add(telnet::opening);
  if (ask_attributes) questions += "\x1B[c";
  window_ = link_.system_window_size();
  const bool ask_cursor = !window_ && !link_.telnet();
  // The cursor as far right and down as it goes reports the size.
  if (ask_cursor) questions += "\x1B[999;999H\x1B[6n";
  send(questions);
  const std::uint64_t give_up = now_ns() + answer_wait_ns;
  for (;;) {
    serve_until(std::min(give_up, now_ns() + 5'000'000));
    take_news(nullptr);
    if (cursor_ && !window_) window_ = WindowCells{cursor_->column, cursor_->line};
    const bool answered = (!ask_attributes || attributes_) && (window_ || !link_.telnet()) &&
                          (!ask_cursor || cursor_);
    if (answered || ending_ != Ending::none || now_ns() >= give_up) break;
  }
}

void TerminalCardHost::start_encoder(const EncoderOptions& options, Artwork artwork) {
  encoder_ = std::make_unique<ScreenEncoder>(options, artwork);
  send(mode_set_up(options));
}

EncoderOptions encoder_options(const TerminalOptions& options,
                               const std::optional<DeviceAttributes>& answer,
                               const std::optional<WindowCells>& window) {
  EncoderOptions chosen;
  switch (options.kind) {
    case TerminalChoice::automatic: {
      const char* colorterm = std::getenv("COLORTERM");
      const char* term = std::getenv("TERM");
      const ChosenKind kind =
          choose_kind(answer, colorterm != nullptr ? colorterm : "", term != nullptr ? term : "");
      chosen.kind = kind.kind;
      chosen.ice_colours = kind.ice_colours;
      break;
    }
    case TerminalChoice::ansi:
      chosen.kind = TerminalKind::ansi;
      // A BBS client that said so takes iCE colours; others are not asked.
      chosen.ice_colours = answer && answer->cterm;
      break;
    case TerminalChoice::colour256:
      chosen.kind = TerminalKind::colour256;
      break;
    case TerminalChoice::truecolor:
      chosen.kind = TerminalKind::truecolor;
      break;
    case TerminalChoice::sixel:
      chosen.kind = TerminalKind::sixel;
      break;
  }
  chosen.size = cells_for(window.value_or(WindowCells{80, 25}));
  return chosen;
}

}  // namespace

ChosenKind choose_kind(const std::optional<DeviceAttributes>& answer, std::string_view colorterm,
                       std::string_view term) {
  if (answer && answer->cterm) return {TerminalKind::ansi, true};
  if (answer && answer->sixel) return {TerminalKind::sixel, false};
  if (colorterm == "truecolor" || colorterm == "24bit") return {TerminalKind::truecolor, false};
  if (term.find("direct") != std::string_view::npos) return {TerminalKind::truecolor, false};
  if (term.find("256color") != std::string_view::npos) return {TerminalKind::colour256, false};
  // A terminal that answered but named no colours: an xterm-class one, which
  // takes UTF-8 and 256 colours, unless it calls itself a PC ANSI terminal.
  const bool pc_ansi = term.starts_with("ansi") || term == "pcansi" || term == "syncterm" ||
                       term.starts_with("scoansi");
  if (answer && !pc_ansi) return {TerminalKind::colour256, false};
  return {TerminalKind::ansi, false};
}

CellSize cells_for(const WindowCells& window) {
  return {std::clamp(window.columns, 80, 640), std::clamp(window.lines, 25, 240)};
}

int play_in_terminal(const TerminalOptions& options, const CallerLink& caller, Artwork artwork,
                     std::FILE* err) {
  TerminalLink link(caller.input, caller.output, caller.telnet);
  if (std::string error = link.open(); !error.empty()) {
    std::fprintf(err, "bbsad: %s\n", error.c_str());
    return terminal_exit::failed;
  }
  const SignalWatch signals;
  TerminalCardHost host(options, caller, link);
  host.ask_terminal(options.kind == TerminalChoice::automatic);
  if (host.ending() == Ending::none) {
    host.start_encoder(encoder_options(options, host.attributes(), host.window()), artwork);
    const auto session = std::make_unique<ShowSession>(host, artwork);
    session->run(options.frames);
  }
  link.close();
  if (host.ending() == Ending::caller_lost) {
    // For the BBS's log: the show did not end as the caller asked.
    std::fprintf(err, "bbsad: the caller was lost: %s\n", host.lost_because().c_str());
    return terminal_exit::caller_lost;
  }
  return terminal_exit::shown;
}

int run_terminal(const TerminalOptions& options, Artwork artwork, std::FILE* err) {
  return play_in_terminal(options, CallerLink{STDIN_FILENO, STDOUT_FILENO, false, std::nullopt},
                          artwork, err);
}

}  // namespace bbsad
