#include "platform/terminal/terminal_input.h"

#include <array>
#include <string_view>

#include "platform/terminal/telnet_codes.h"

namespace bbsad {
namespace {

constexpr std::uint8_t escape_byte = 0x1B;
constexpr std::uint8_t control_c = 0x03;
constexpr std::uint8_t interrupt_process = 244;  // telnet IP
// An unfinished sequence is given up after this long without its end.
constexpr std::uint64_t unfinished_sequence_ns = 1'000'000'000;
// Numbers in an answer are kept up to this; longer digit runs are clamped.
constexpr int largest_number = 99'999;

// The numbers of a parameter string "12;3;45", at most `N` of them.
template <std::size_t N>
struct Numbers {
  std::array<int, N> values{};
  std::size_t count = 0;
  bool well_formed = true;  // digits and semicolons only
};

template <std::size_t N>
Numbers<N> numbers_of(std::string_view text) {
  Numbers<N> result;
  int value = 0;
  bool any_digit = false;
  auto finish = [&] {
    if (result.count < N) result.values[result.count] = value;
    ++result.count;
    value = 0;
    any_digit = false;
  };
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value >= largest_number ? largest_number : value * 10 + (c - '0');
      if (value > largest_number) value = largest_number;
      any_digit = true;
    } else if (c == ';') {
      finish();
    } else {
      result.well_formed = false;
    }
  }
  if (any_digit || !text.empty()) finish();
  return result;
}

}  // namespace

void CallerInput::feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_ns) {
  // An Esc that waited longer than a sequence's bytes ever do was a key,
  // whatever comes now.
  tick(now_ns);
  now_ns_ = now_ns;
  for (std::size_t i = 0; i < size; ++i) {
    if (telnet_) {
      telnet_byte(data[i]);
    } else {
      data_byte(data[i]);
    }
  }
}

void CallerInput::tick(std::uint64_t now_ns) {
  if (escape_state_ == Escape::escape && now_ns - escape_since_ns_ >= lone_escape_ns) {
    key(CallerNews::Key::escape);
    escape_state_ = Escape::ground;
  } else if ((escape_state_ == Escape::csi || escape_state_ == Escape::ss3) &&
             now_ns - escape_since_ns_ >= unfinished_sequence_ns) {
    escape_state_ = Escape::ground;
  }
}

std::optional<std::uint64_t> CallerInput::deadline() const {
  switch (escape_state_) {
    case Escape::ground:
      return std::nullopt;
    case Escape::escape:
      return escape_since_ns_ + lone_escape_ns;
    case Escape::csi:
    case Escape::ss3:
      return escape_since_ns_ + unfinished_sequence_ns;
  }
  return std::nullopt;
}

CallerNews CallerInput::take_news() {
  CallerNews news = news_;
  news_ = {};
  return news;
}

std::string CallerInput::take_replies() {
  std::string replies;
  replies.swap(replies_);
  return replies;
}

void CallerInput::telnet_byte(std::uint8_t byte) {
  switch (telnet_state_) {
    case Telnet::data:
      if (byte == telnet::iac) {
        telnet_state_ = Telnet::command;
      } else {
        data_byte(byte);
      }
      return;
    case Telnet::command:
      if (byte == telnet::iac) {
        telnet_state_ = Telnet::data;
        data_byte(byte);  // IAC IAC: a 0xFF of data
      } else if (byte >= telnet::will && byte <= telnet::dont) {
        telnet_verb_ = byte;
        telnet_state_ = Telnet::option;
      } else if (byte == telnet::sb) {
        sub_length_ = 0;
        telnet_state_ = Telnet::subnegotiation;
      } else {
        if (byte == interrupt_process) news_.interrupt = true;
        telnet_state_ = Telnet::data;  // NOP, AYT, GA, a stray SE: nothing to do
      }
      return;
    case Telnet::option:
      telnet_option(byte);
      telnet_state_ = Telnet::data;
      return;
    case Telnet::subnegotiation:
      if (byte == telnet::iac) {
        telnet_state_ = Telnet::sub_command;
      } else {
        subnegotiation_byte(byte);
      }
      return;
    case Telnet::sub_command:
      if (byte == telnet::iac) {
        subnegotiation_byte(byte);
        telnet_state_ = Telnet::subnegotiation;
      } else if (byte == telnet::se) {
        subnegotiation_end();
        telnet_state_ = Telnet::data;
      } else {
        // A command inside a subnegotiation: the subnegotiation was cut
        // short. Drop it and read the command.
        telnet_state_ = Telnet::command;
        telnet_byte(byte);
      }
      return;
  }
}

// The client's offers and requests: the window's size is welcome, and the
// echo and go-ahead suppression the door itself offered; anything else is
// refused, once, so that no two parties answer each other for ever.
void CallerInput::telnet_option(std::uint8_t option) {
  if (telnet_verb_ == telnet::will && option != telnet::naws && !refused_will_[option]) {
    refused_will_.set(option);
    replies_ += static_cast<char>(telnet::iac);
    replies_ += static_cast<char>(telnet::dont);
    replies_ += static_cast<char>(option);
  } else if (telnet_verb_ == telnet::do_ && option != telnet::echo &&
             option != telnet::suppress_go_ahead && !refused_do_[option]) {
    refused_do_.set(option);
    replies_ += static_cast<char>(telnet::iac);
    replies_ += static_cast<char>(telnet::wont);
    replies_ += static_cast<char>(option);
  }
}

void CallerInput::subnegotiation_byte(std::uint8_t byte) {
  if (sub_length_ < sizeof sub_bytes_) sub_bytes_[sub_length_] = byte;
  if (sub_length_ <= sizeof sub_bytes_) ++sub_length_;  // one past: too long
}

void CallerInput::subnegotiation_end() {
  if (sub_length_ == sizeof sub_bytes_ && sub_bytes_[0] == telnet::naws) {
    news_.window =
        WindowCells{(sub_bytes_[1] << 8) | sub_bytes_[2], (sub_bytes_[3] << 8) | sub_bytes_[4]};
  }
  sub_length_ = 0;
}

void CallerInput::data_byte(std::uint8_t byte) {
  switch (escape_state_) {
    case Escape::ground:
      if (byte == escape_byte) {
        escape_state_ = Escape::escape;
        escape_since_ns_ = now_ns_;
      } else if (byte == control_c) {
        news_.interrupt = true;  // the terminal is raw: Ctrl+C is a byte, not SIGINT
      } else {
        key(CallerNews::Key::other);
      }
      return;
    case Escape::escape:
      if (byte == '[') {
        escape_state_ = Escape::csi;
        parameter_length_ = 0;
        parameters_overflowed_ = false;
        intermediates_ = false;
      } else if (byte == 'O') {
        escape_state_ = Escape::ss3;
      } else if (byte == escape_byte) {
        key(CallerNews::Key::escape);  // Esc twice: the first was a key
        escape_since_ns_ = now_ns_;
      } else {
        key(CallerNews::Key::other);  // Alt and a key
        escape_state_ = Escape::ground;
      }
      return;
    case Escape::ss3:
      key(CallerNews::Key::other);  // F1 to F4, or a cursor key
      escape_state_ = Escape::ground;
      return;
    case Escape::csi:
      csi_byte(byte);
      return;
  }
}

void CallerInput::csi_byte(std::uint8_t byte) {
  if (byte >= 0x30 && byte <= 0x3F) {
    if (intermediates_ || parameter_length_ == most_parameter_bytes) {
      parameters_overflowed_ = true;
    } else {
      parameters_[parameter_length_++] = static_cast<char>(byte);
    }
  } else if (byte >= 0x20 && byte <= 0x2F) {
    intermediates_ = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    escape_state_ = Escape::ground;
    if (!parameters_overflowed_ && !intermediates_) dispatch_csi(byte);
  } else if (byte == escape_byte) {
    escape_state_ = Escape::escape;  // a new sequence begins; this one is dropped
    escape_since_ns_ = now_ns_;
  } else if (byte == 0x18 || byte == 0x1A || byte >= 0x80) {
    escape_state_ = Escape::ground;  // CAN, SUB, or not a sequence at all
  }
  // Other control bytes inside a sequence are ignored, as terminals do.
}

void CallerInput::dispatch_csi(std::uint8_t final_byte) {
  const std::string_view text(parameters_, parameter_length_);
  const char prefix = text.empty() ? '\0' : text.front();
  if (final_byte == 'c' && prefix == '?') {
    const auto numbers = numbers_of<32>(text.substr(1));
    DeviceAttributes attributes;
    for (std::size_t i = 0; i < numbers.count && i < numbers.values.size(); ++i) {
      if (numbers.values[i] == 4) attributes.sixel = true;
    }
    news_.attributes = attributes;
  } else if (final_byte == 'c' && prefix == '=') {
    static constexpr int cterm[] = {67, 84, 101, 114, 109};  // "CTerm"
    const auto numbers = numbers_of<8>(text.substr(1));
    bool is_cterm = numbers.well_formed && numbers.count >= 5;
    for (std::size_t i = 0; is_cterm && i < 5; ++i) is_cterm = numbers.values[i] == cterm[i];
    news_.attributes = DeviceAttributes{false, is_cterm};
  } else if (final_byte == 'R' && prefix >= '0' && prefix <= '9') {
    const auto numbers = numbers_of<2>(text);
    if (numbers.well_formed && numbers.count == 2) {
      news_.cursor = CursorPosition{numbers.values[0], numbers.values[1]};
    }
  } else if (final_byte == 'c' || final_byte == 'n' || final_byte == 'R') {
    // Other answers (secondary attributes, a status report) are no keys.
  } else {
    key(CallerNews::Key::other);  // a cursor, function or editing key
  }
}

}  // namespace bbsad
