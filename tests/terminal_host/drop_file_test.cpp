/*
 * Builds DOOR32.SYS and DOOR.SYS text with helpers that replace one line, then checks what
 * parse_drop_file() makes of it: the format, the link, the socket, whether ANSI is on and the
 * seconds left. It also checks error messages that name the file and the line, and checks
 * read_drop_file() on a path that does not exist. The failure cases show that the format is told
 * from the text, while the name passed in only labels the messages.
 */
#include "platform/terminal/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bbsad {
namespace {

// A DOOR32.SYS with one line replaced (1-based), CR LF ends.
std::string door32(int replaced = 0, const std::string& text = "") {
  std::vector<std::string> lines = {
      "2", "7", "38400", "The Ossuary BBS 1.0", "12", "Jane Doe", "jd", "100", "42", "1", "3"};
  // The line number is 1-based, and 0 leaves every line as written.
  if (replaced > 0) lines[static_cast<std::size_t>(replaced - 1)] = text;
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A DOOR.SYS of 52 lines with one replaced.
std::string door_sys(int replaced = 0, const std::string& text = "") {
  std::vector<std::string> lines(52, "0");
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[9] = "JANE DOE";
  lines[17] = "1500";  // seconds left
  lines[18] = "25";    // minutes left
  lines[19] = "GR";
  lines[20] = "24";
  if (replaced > 0) lines[static_cast<std::size_t>(replaced - 1)] = text;
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

TEST(DropFile, ReadsWhatTheDoorNeeds) {
  DropFileReading reading = parse_drop_file(door32(), "DOOR32.SYS");
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_EQ(reading.drop.format, DropFile::Format::door32_sys);
  EXPECT_EQ(reading.drop.link, DropFile::Link::telnet_socket);
  EXPECT_EQ(reading.drop.socket, 7);
  EXPECT_TRUE(reading.drop.ansi);
  EXPECT_EQ(reading.drop.seconds_left, 42U * 60);

  // A lower-case name and blank lines after the last field are both accepted.
  reading = parse_drop_file(door32(1, "0") + "\r\n\r\n", "door32.sys");  // local; blank lines after
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_EQ(reading.drop.link, DropFile::Link::standard_io);

  // Removing every CR leaves LF-only line ends, which must parse the same way.
  std::string unix_ends = door32(10, "0");
  for (std::size_t at = unix_ends.find('\r'); at != std::string::npos; at = unix_ends.find('\r')) {
    unix_ends.erase(at, 1);
  }
  reading = parse_drop_file(unix_ends, "door32.sys");
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_FALSE(reading.drop.ansi);  // ASCII

  reading = parse_drop_file(door_sys(), "DOOR.SYS");
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_EQ(reading.drop.format, DropFile::Format::door_sys);
  EXPECT_EQ(reading.drop.link, DropFile::Link::standard_io);
  EXPECT_TRUE(reading.drop.ansi);
  EXPECT_EQ(reading.drop.seconds_left, 1500U);

  reading = parse_drop_file(door_sys(18, "0"), "DOOR.SYS");  // only minutes given
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_EQ(reading.drop.seconds_left, 25U * 60);
  reading = parse_drop_file(door_sys(20, "NG"), "DOOR.SYS");
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_FALSE(reading.drop.ansi);
}

TEST(DropFile, ABrokenFileIsNamedWithItsLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  // Each expected error is a substring of the message, matched with find(), so only the part that
  // names the fault has to agree.
  const std::vector<Case> cases = {
      {"empty", "", "DOOR32.SYS is empty"},
      {"short", "2\r\n7\r\n38400\r\n",
       "DOOR32.SYS: a DOOR32.SYS file has at least 11 lines, this one 3 (line 4 should be the "
       "BBS's name)"},
      {"ten lines", door32().substr(0, door32().rfind("3\r\n")),
       "line 11 should be the node number"},
      {"serial", door32(1, "1"), "DOOR32.SYS line 1: comm type 1 is a serial port"},
      {"rlogin", door32(1, "3"), "DOOR32.SYS line 1: comm type 3 is not one this door knows"},
      {"comm type a word", door32(1, "telnet"),
       "DOOR32.SYS line 1: the comm type (0 local, 2 telnet) should be a whole number"},
      {"negative handle", door32(2, "-1"), "DOOR32.SYS line 2: the comm handle should be"},
      {"baud a word", door32(3, "fast"), "DOOR32.SYS line 3: the baud rate"},
      {"minutes missing", door32(9, ""), "DOOR32.SYS line 9: the minutes left should be"},
      {"emulation 5", door32(10, "5"), "DOOR32.SYS line 10: emulation 5 is not one of"},
      {"a control byte shown", door32(10, "\x01"), "not '\\x01'"},
      {"NUL bytes", std::string("2\r\n\0\r\n", 6), "DOOR32.SYS has NUL bytes"},
      {"DOOR.SYS short", "COM0:\r\n38400\r\n", "a DOOR.SYS file has at least 20 lines, this one 2"},
      {"DOOR.SYS seconds", door_sys(18, "lots"), "DOOR32.SYS line 18: the seconds left"},
      {"DOOR.SYS graphics", door_sys(20, "YES"),
       "DOOR32.SYS line 20: the graphics mode should be GR (ANSI) or NG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is parsed under the name DOOR32.SYS, including the DOOR.SYS texts, so their
    // messages carry that name and a DOOR.SYS line count.
    const DropFileReading reading = parse_drop_file(c.text, "DOOR32.SYS");
    ASSERT_FALSE(reading.ok());
    EXPECT_NE(reading.error.find(c.error), std::string::npos) << reading.error;
  }
}

TEST(DropFile, AMissingFileIsNamedWithTheSystemsReason) {
  // The message holds the path as given, followed by the system's reason for the failed read.
  const DropFileReading reading = read_drop_file("/nonexistent/DOOR32.SYS");
  ASSERT_FALSE(reading.ok());
  EXPECT_EQ(reading.error,
            "cannot read the drop file /nonexistent/DOOR32.SYS: No such file or directory");
}

}  // namespace
}  // namespace bbsad
