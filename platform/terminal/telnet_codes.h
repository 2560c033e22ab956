#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bbsad::telnet {

// The telnet protocol's bytes the door uses.
inline constexpr std::uint8_t iac = 255;
inline constexpr std::uint8_t dont = 254;
inline constexpr std::uint8_t do_ = 253;
inline constexpr std::uint8_t wont = 252;
inline constexpr std::uint8_t will = 251;
inline constexpr std::uint8_t sb = 250;
inline constexpr std::uint8_t se = 240;

inline constexpr std::uint8_t echo = 1;
inline constexpr std::uint8_t suppress_go_ahead = 3;
inline constexpr std::uint8_t naws = 31;

// What a door says when it takes the connection: it echoes nothing and
// suppresses go-ahead (so the client sends each key as it is typed, not
// lines), and it wants the window's size.
inline constexpr std::string_view opening =
    "\xFF\xFB\x01"   // IAC WILL ECHO
    "\xFF\xFB\x03"   // IAC WILL SUPPRESS-GO-AHEAD
    "\xFF\xFD\x1F";  // IAC DO NAWS

// Appends data to a telnet stream: every 0xFF byte goes as IAC IAC, so
// that CP437 art (which has 0xFF) is not read as a command.
inline void append_data(std::string_view data, std::string& out) {
  for (const char c : data) {
    out += c;
    if (static_cast<std::uint8_t>(c) == iac) out += c;
  }
}

}  // namespace bbsad::telnet
