// FILE_ID.DIZ and README.TXT for the ZIP a sysop uploads.
#include "adkit/package/ad_package.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bbsad::dos {
namespace {

// The test below expects the title's line as the board, the line the phone check accepts as the
// phone (the speed line beside it is refused, as the phone test shows), and the banner's line as
// the pitch.
constexpr const char* description =
    "[title]\nThe Ossuary\n[left]\nSysOp: Gravedigger\n\n(413) 555-0166\n14.4k - 28.8k V.34\n"
    "[right]\n4 GB of Files Online\n[banner]\nWhere Old Files Come to Rest . . . Call Tonight!\n";

// Splits DOS text at each CRLF and fails the test if anything follows the last CRLF, so a bare LF
// or an unterminated last line shows up; empty text gives no lines and passes.
std::vector<std::string> dos_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends in CRLF";
  return lines;
}

TEST(AdPackage, TakesTheBoardFromTheDescription) {
  std::string error;
  const BoardText board = board_text_from_description(description, "ad.txt", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(board.board, "The Ossuary");
  EXPECT_EQ(board.phone, "(413) 555-0166");
  EXPECT_EQ(board.pitch, "Where Old Files Come to Rest . . . Call Tonight!");
}

TEST(AdPackage, KnowsAPhoneNumber) {
  for (const char* yes : {"(413) 555-0166", "+49 30 1234567", "555-0166"}) {
    EXPECT_TRUE(looks_like_phone(yes)) << yes;
  }
  for (const char* no : {"14.4k - 28.8k V.34", "1-800", "Open 24 Hours", ""}) {
    EXPECT_FALSE(looks_like_phone(no)) << no;
  }
}

TEST(AdPackage, FileIdDizFitsTenLinesOf45) {
  const TextFile diz = make_file_id_diz(
      {"The Ossuary", "(413) 555-0166", "Where Old Files Come to Rest . . . Call Tonight!"});
  ASSERT_EQ(diz.error, "");
  const std::vector<std::string> lines = dos_lines(diz.text);
  // Widths are measured after the CRLFs are taken off, so the limit excludes the line ending.
  EXPECT_LE(lines.size(), diz_lines);
  for (const std::string& line : lines) EXPECT_LE(line.size(), diz_width) << line;
  EXPECT_NE(diz.text.find("The Ossuary"), std::string::npos);
  EXPECT_NE(diz.text.find("(413) 555-0166"), std::string::npos);
  EXPECT_NE(diz.text.find("Where Old Files Come to Rest"), std::string::npos);
  EXPECT_NE(diz.text.find("Tonight!"), std::string::npos) << "the pitch, wrapped";
}

TEST(AdPackage, FileIdDizIsInCodePage437) {
  const TextFile diz = make_file_id_diz({"Caf\xC3\xA9 Noir", "555-0166-12", "Bienvenue"});
  ASSERT_EQ(diz.error, "");
  EXPECT_NE(diz.text.find("Caf\x82 Noir"), std::string::npos) << "e acute is 82h in CP437";
  const TextFile arrow = make_file_id_diz({"Board \xE2\x86\x92", "555-0166-12", "x"});
  EXPECT_NE(arrow.error.find("code page 437"), std::string::npos) << arrow.error;
}

TEST(AdPackage, FileIdDizRefusesWhatDoesNotFit) {
  // A single 400-character word has no space to break at, so no wrapping can fit it into 45
  // columns.
  const std::string long_pitch(400, 'x');
  // Sixty words "word0 " to "word59 " come to 60 + 350 = 410 characters, more than ten 45-column
  // lines hold even before the board and phone are added.
  const std::string words = [] {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "word" + std::to_string(i) + " ";
    return text;
  }();
  struct Case {
    const char* name;
    BoardText board;
    const char* names;
  };
  for (const Case& c : {Case{"word_too_long", {"B", "555-0166-12", long_pitch}, "longer than 45"},
                        Case{"too_many_lines", {"B", "555-0166-12", words}, "it holds 10"}}) {
    EXPECT_NE(make_file_id_diz(c.board).error.find(c.names), std::string::npos) << c.name;
  }
}

TEST(AdPackage, ReadmeSaysHowToRunIt) {
  const TextFile readme =
      make_readme({"The Ossuary", "(413) 555-0166", "Call tonight!"}, "OSSUARY.EXE");
  ASSERT_EQ(readme.error, "");
  // README lines are held to 78 columns, measured without the CRLF.
  for (const std::string& line : dos_lines(readme.text)) EXPECT_LE(line.size(), 78u) << line;
  // BBSAD_VERSION must expand to a string literal, since it is joined to its neighbours at compile
  // time.
  for (const char* needed : {"Type OSSUARY", "Esc", "386", "VBE", "mode 101h", "cycles=fixed 20000",
                             "Made with bbsad " BBSAD_VERSION ", MIT License."}) {
    EXPECT_NE(readme.text.find(needed), std::string::npos) << needed;
  }
}

// With SOURCE_DATE_EPOCH set, a ZIP is the same bytes in every time zone,
// and its entries carry that date (as DOS date and time, in UTC); before
// 1980, which DOS dates cannot say, they carry 1980-01-01.
TEST(AdPackage, ZipEntriesCarryTheSourceDate) {
  // gtest's TempDir ends in a path separator, so the file name is appended directly.
  const std::string folder = ::testing::TempDir();
  const std::vector<ZipEntry> entries{{"FILE_ID.DIZ", {'a', 'd'}}, {"README.TXT", {'r'}}};
  // Sets TZ and calls tzset so the C library rereads the zone before the ZIP is written, then
  // returns the whole file's bytes.
  auto zip_in = [&](const char* zone, const std::string& name) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    const std::string path = folder + name;
    EXPECT_EQ(write_zip(path, entries), "");
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // A local file header's modification time and date, at bytes 10 and 12.
  auto dos_time_and_date = [](const std::string& zip) {
    // Reads a little-endian 16-bit field; the local header's signature, version, flags and method
    // fill its first ten bytes.
    auto u16 = [&](std::size_t at) {
      return static_cast<unsigned>(static_cast<unsigned char>(zip[at]) |
                                   (static_cast<unsigned char>(zip[at + 1]) << 8));
    };
    return std::pair{u16(10), u16(12)};
  };
  struct Case {
    const char* epoch;
    unsigned time, date;
  };
  // Expected values use the DOS packing: time is hours << 11 | minutes << 5 | seconds / 2, and
  // date is (year - 1980) << 9 | month << 5 | day; for epoch "0" every field is zero except month
  // and day, which are one.
  for (const Case& c :
       {Case{"1700000000", (22u << 11) | (13u << 5) | 10u, (43u << 9) | (11u << 5) | 14u},
        Case{"0", 0u, (1u << 5) | 1u}}) {
    ::setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
    // In POSIX's sign convention "XYZ-14" is 14 hours east of UTC and "UTC+11" is 11 hours west,
    // so any local-time conversion would put the two archives on different days.
    const std::string east = zip_in("XYZ-14", "east.zip");
    const std::string west = zip_in("UTC+11", "west.zip");
    ::unsetenv("SOURCE_DATE_EPOCH");
    // 30 bytes is the local header's fixed part, so the reads at bytes 10 to 13 stay inside the
    // file.
    ASSERT_GT(east.size(), 30u) << c.epoch;
    EXPECT_EQ(east, west) << c.epoch;
    EXPECT_EQ(dos_time_and_date(east), std::pair(c.time, c.date)) << c.epoch;
  }
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace bbsad::dos
