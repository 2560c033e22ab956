#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace bbsad {

// What the terminal said of itself in its answer to `CSI c`.
struct DeviceAttributes {
  bool sixel = false;  // a VT-class answer listing attribute 4
  bool cterm = false;  // `CSI = 67;84;101;114;109;... c`: a BBS client
};

struct CursorPosition {
  int line = 0;
  int column = 0;
};

struct WindowCells {
  int columns = 0;
  int lines = 0;
};

// What arrived from the caller since it was last taken: the most recent
// key (a later key replaces an earlier one, as at the keyboard's data
// port), and the terminal's answers to the host's questions.
struct CallerNews {
  enum class Key : std::uint8_t { none, escape, other };
  Key last_key = Key::none;
  std::optional<DeviceAttributes> attributes;
  std::optional<CursorPosition> cursor;
  std::optional<WindowCells> window;  // telnet NAWS
  bool interrupt = false;             // Ctrl+C, or telnet's Interrupt Process
};

// Reads everything the caller sends: keys, the terminal's escape-sequence
// answers and, on a telnet connection, telnet commands. The bytes come from
// whoever is at the other end and may be anything: every part of the state
// is of fixed size, an over-long sequence is skipped to its end, and nothing
// the caller sends makes it keep more.
//
// A lone Esc is told apart from the start of an escape sequence by time:
// when nothing follows it within `lone_escape_ns`, it is the Esc key.
class CallerInput {
 public:
  static constexpr std::uint64_t lone_escape_ns = 80'000'000;

  explicit CallerInput(bool telnet) : telnet_(telnet) {}

  // Bytes that arrived at `now_ns`.
  void feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_ns);
  // Time has passed without input: an Esc waiting since long enough ago is
  // the Esc key, and a sequence left unfinished is dropped.
  void tick(std::uint64_t now_ns);
  // When tick() next has something to decide, if anything waits.
  [[nodiscard]] std::optional<std::uint64_t> deadline() const;

  CallerNews take_news();
  // Telnet answers owed to the caller (refusals of options we do not do);
  // each option is answered at most once, so this stays small.
  std::string take_replies();

 private:
  enum class Telnet : std::uint8_t { data, command, option, subnegotiation, sub_command };
  enum class Escape : std::uint8_t { ground, escape, csi, ss3 };

  void telnet_byte(std::uint8_t byte);
  void telnet_option(std::uint8_t option);
  void subnegotiation_byte(std::uint8_t byte);
  void subnegotiation_end();
  void data_byte(std::uint8_t byte);
  void csi_byte(std::uint8_t byte);
  void dispatch_csi(std::uint8_t final_byte);
  void key(CallerNews::Key key) { news_.last_key = key; }

  bool telnet_;
  std::uint64_t now_ns_ = 0;
  CallerNews news_;
  std::string replies_;

  Telnet telnet_state_ = Telnet::data;
  std::uint8_t telnet_verb_ = 0;
  // A subnegotiation's first bytes (NAWS has four, doubled 0xFF aside).
  std::uint8_t sub_bytes_[5] = {};
  std::size_t sub_length_ = 0;
  std::bitset<256> refused_will_;
  std::bitset<256> refused_do_;

  Escape escape_state_ = Escape::ground;
  std::uint64_t escape_since_ns_ = 0;
  // A CSI sequence's parameter bytes; one longer than this is read to its
  // end and dropped.
  static constexpr std::size_t most_parameter_bytes = 64;
  char parameters_[most_parameter_bytes] = {};
  std::size_t parameter_length_ = 0;
  bool parameters_overflowed_ = false;
  bool intermediates_ = false;
};

}  // namespace bbsad
