/*
 * Feeds CallerInput bytes stamped with nanosecond times, moves its clock with tick(), and reads
 * the result through take_news(), deadline() and take_replies(). The cases cover telling a lone
 * Esc apart from escape sequences by time, reading terminal answers and cursor reports, telnet
 * negotiation and window size, and interrupts. The last test sends text through
 * telnet::append_data and reads it back. The constructor's flag is false for raw terminal input
 * and true where telnet commands are expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/telnet_codes.h"
#include "platform/terminal/terminal_input.h"

namespace bbsad {
namespace {

using Key = CallerNews::Key;
using namespace std::string_literals;

// Times are nanoseconds, as deadline() is compared with 5 * ms plus CallerInput::lone_escape_ns.
constexpr std::uint64_t ms = 1'000'000;

// Feeds pieces of input at the times given, then lets time run to `end`.
CallerNews after(CallerInput& input,
                 const std::vector<std::pair<std::uint64_t, std::string>>& pieces,
                 std::uint64_t end) {
  // Pieces go in, in order, each with its own arrival time; this is how a sequence split across
  // reads is modelled.
  for (const auto& [time, bytes] : pieces) {
    input.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), time);
  }
  // The final tick lets any pending Esc be decided, so the news reflects what is settled by end.
  input.tick(end);
  return input.take_news();
}

TEST(CallerInput, EscAloneIsTheKeyAndEscapeSequencesAreNot) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint64_t, std::string>> pieces;
    std::uint64_t end;
    Key key;
  };
  // last_key is the last key event only. The 50 ms and 100 ms cases show that a lone Esc is
  // decided after more than 50 ms and by 100 ms. Unfinished sequences, sequences cut by CAN and
  // terminal answers report no key.
  const std::vector<Case> cases = {
      {"Esc, then nothing", {{0, "\x1B"}}, 100 * ms, Key::escape},
      {"Esc, not yet told apart", {{0, "\x1B"}}, 50 * ms, Key::none},
      {"an arrow key in one piece", {{0, "\x1B[A"}}, 500 * ms, Key::other},
      {"an arrow key split across reads", {{0, "\x1B"}, {20 * ms, "[A"}}, 500 * ms, Key::other},
      {"F1 as SS3", {{0, "\x1BOP"}}, 500 * ms, Key::other},
      {"F5", {{0, "\x1B[15~"}}, 500 * ms, Key::other},
      {"Alt+x", {{0, "\x1Bx"}}, 500 * ms, Key::other},
      {"a key after Esc replaces it", {{0, "\x1B"}, {200 * ms, "x"}}, 500 * ms, Key::other},
      {"Esc after a key is the last", {{0, "x\x1B"}}, 500 * ms, Key::escape},
      {"Esc twice", {{0, "\x1B\x1B"}}, 500 * ms, Key::escape},
      {"Esc after a sequence", {{0, "\x1B[B\x1B"}}, 500 * ms, Key::escape},
      {"a late [ after Esc is a key of its own",
       {{0, "\x1B"}, {300 * ms, "["}},
       300 * ms,
       Key::other},
      {"a sequence that never ends is dropped", {{0, "\x1B[12;"}}, 5000 * ms, Key::none},
      {"a sequence cut by CAN", {{0, "\x1B[1\x18"}}, 500 * ms, Key::none},
      {"an answer is no key", {{0, "\x1B[>41;379;0c\x1B[0n"}}, 500 * ms, Key::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh reader for each case keeps a pending Esc or a half-read sequence from leaking into
    // the next case.
    CallerInput input(false);
    EXPECT_EQ(after(input, c.pieces, c.end).last_key, c.key);
  }
}

TEST(CallerInput, ReadsTheTerminalsAnswers) {
  struct Case {
    const char* name;
    std::string bytes;
    bool has_attributes;
    DeviceAttributes attributes;
  };
  // A "?" answer sets sixel only when 4 is a whole parameter, so 42 does not count. An "=" answer
  // sets cterm only with the full parameter list of the SyncTERM case, not a shorter prefix. An
  // over-long answer is dropped and gives no attributes at all.
  const std::vector<Case> cases = {
      {"xterm -ti vt340", "\x1B[?63;1;2;4;6;9;15;16;22;28c", true, {true, false}},
      {"xterm without sixel", "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c", true, {false, false}},
      {"a VT100", "\x1B[?1;2c", true, {false, false}},
      {"attribute 42 is not 4", "\x1B[?62;42c", true, {false, false}},
      {"SyncTERM", "\x1B[=67;84;101;114;109;1;316c", true, {false, true}},
      {"a CTerm look-alike", "\x1B[=67;84;101;114c", true, {false, false}},
      {"too long to keep", "\x1B[?" + std::string(200, '4') + "c", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInput input(false);
    const CallerNews news = after(input, {{0, c.bytes}}, 500 * ms);
    ASSERT_EQ(news.attributes.has_value(), c.has_attributes);
    if (c.has_attributes) {
      EXPECT_EQ(news.attributes->sixel, c.attributes.sixel);
      EXPECT_EQ(news.attributes->cterm, c.attributes.cterm);
    }
    EXPECT_EQ(news.last_key, Key::none);  // an answer is no key
  }
  // A cursor report has the form line;column R.
  CallerInput input(false);
  const CallerNews news = after(input, {{0, "\x1B[25;80R"}}, 10 * ms);
  ASSERT_TRUE(news.cursor.has_value());
  EXPECT_EQ(news.cursor->line, 25);
  EXPECT_EQ(news.cursor->column, 80);
  // The same reader is used again; the earlier news was already taken, and an oversized line
  // number is held at 99,999.
  const CallerNews huge = after(input, {{0, "\x1B[99999999999;1R"}}, 20 * ms);
  ASSERT_TRUE(huge.cursor.has_value());
  EXPECT_EQ(huge.cursor->line, 99'999);  // clamped, not overflowed
}

TEST(CallerInput, TelnetCommandsAreNotDataAndNawsGivesTheSize) {
  CallerInput input(true);
  // WILL NAWS, the size 132x50, options refused once each or welcome, a
  // NOP, and Esc.
  const std::string bytes = "\xFF\xFB\x1F"s +
                            "\xFF\xFA\x1F\x00\x84\x00\x32\xFF\xF0"s
                            "\xFF\xFD\x18"  // DO TERMINAL-TYPE: refused
                            "\xFF\xFB\x18"  // WILL TERMINAL-TYPE: refused
                            "\xFF\xFD\x18"  // asked again: answered once only
                            "\xFF\xFD\x01"  // DO ECHO: the door offered it
                            "\xFF\xF1"      // NOP
                            "\x1B";
  // NAWS carries the width and the height as two-byte big-endian numbers: 00 84 is 132 and 00 32
  // is 50.
  CallerNews news = after(input, {{0, bytes}}, 100 * ms);
  ASSERT_TRUE(news.window.has_value());
  EXPECT_EQ(news.window->columns, 132);
  EXPECT_EQ(news.window->lines, 50);
  EXPECT_EQ(news.last_key, Key::escape);
  // The two refusals are WONT TERMINAL-TYPE for the DO and DONT for the WILL; the repeated DO and
  // the DO ECHO get no reply.
  EXPECT_EQ(input.take_replies(), std::string("\xFF\xFC\x18\xFF\xFE\x18", 6));

  // Inside a subnegotiation a data byte 0xFF travels doubled, so 00 FF FF reads as 0x00FF, which
  // is 255 columns; 00 19 is 25 lines.
  const std::string wide = "\xFF\xFA\x1F\x00\xFF\xFF\x00\x19\xFF\xF0"s;  // 255 columns
  news = after(input, {{200 * ms, wide}}, 300 * ms);
  ASSERT_TRUE(news.window.has_value());
  EXPECT_EQ(news.window->columns, 255);
  EXPECT_EQ(news.window->lines, 25);
  // A window-size report alone is not a key event.
  EXPECT_EQ(news.last_key, Key::none);

  // IAC IAC is a 0xFF key; an over-long subnegotiation is dropped whole;
  // Interrupt Process is Ctrl+C.
  news = after(input, {{400 * ms, "\xFF\xFF"}}, 500 * ms);
  // Outside a subnegotiation, IAC IAC stands for one data byte 0xFF, and that counts as a key.
  EXPECT_EQ(news.last_key, Key::other);
  // The 1000-byte subnegotiation gives neither a window size nor a key from the bytes it holds.
  news = after(input, {{600 * ms, "\xFF\xFA\x1F" + std::string(1000, 'x') + "\xFF\xF0"}}, 700 * ms);
  EXPECT_FALSE(news.window.has_value());
  EXPECT_EQ(news.last_key, Key::none);
  news = after(input, {{800 * ms, "\xFF\xF4"}}, 900 * ms);
  EXPECT_TRUE(news.interrupt);
}

TEST(CallerInput, CtrlCIsAnInterruptNotAKey) {
  CallerInput input(false);
  // Byte 0x03 raises the interrupt flag and leaves last_key untouched.
  const CallerNews news = after(input, {{0, "\x03"}}, 10 * ms);
  EXPECT_TRUE(news.interrupt);
  EXPECT_EQ(news.last_key, Key::none);
}

TEST(CallerInput, TheDeadlineSaysWhenAnEscIsToldApart) {
  CallerInput input(false);
  // There is no deadline while no Esc is waiting to be decided.
  EXPECT_FALSE(input.deadline().has_value());
  input.feed(reinterpret_cast<const std::uint8_t*>("\x1B"), 1, 5 * ms);
  ASSERT_TRUE(input.deadline().has_value());
  EXPECT_EQ(*input.deadline(), 5 * ms + CallerInput::lone_escape_ns);
  // A tick exactly at the deadline is enough to decide the Esc and clear the deadline.
  input.tick(*input.deadline());
  EXPECT_FALSE(input.deadline().has_value());
  EXPECT_EQ(input.take_news().last_key, Key::escape);
}

// What goes the other way: CP437 art has 0xFF (a no-break space), which
// must not reach the client as a telnet command.
TEST(TelnetData, EveryFFGoesTwice) {
  // Each 0xFF in the text comes out doubled, three in and six out; all other bytes, the escape
  // sequence included, pass through unchanged.
  std::string wire;
  telnet::append_data(
      "\xFF"
      "a\xFF\xFF"
      "\x1B[0m",
      wire);
  EXPECT_EQ(wire,
            "\xFF\xFF"
            "a\xFF\xFF\xFF\xFF"
            "\x1B[0m");
  // Read back by the door's own reader, it is the same bytes as keys: no
  // commands, no answers owed.
  CallerInput input(true);
  // Only the first 7 wire bytes are fed, FF FF, 'a' and FF FF FF FF, so the trailing escape
  // sequence is left out.
  input.feed(reinterpret_cast<const std::uint8_t*>(wire.data()), 7, 0);
  // The last byte read is a data 0xFF, so the last key is other and no telnet reply is owed.
  EXPECT_EQ(input.take_news().last_key, Key::other);
  EXPECT_EQ(input.take_replies(), "");
}

}  // namespace
}  // namespace bbsad
