/*
 * Checks three helpers against fixed inputs: the UTF-8 to CP437 title conversion, the byte layout
 * of the SAUCE record that sauce_record builds from SauceFields, and the date that
 * sauce_date_today gives with and without SOURCE_DATE_EPOCH.
 */
#include "platform/terminal/ans_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace bbsad {
namespace {

TEST(AnsFile, TitlesAreWrittenInCp437WithAQuestionMarkForWhatItLacks) {
  const struct {
    const char* utf8;
    std::string cp437;
  } cases[] = {
      {"The Ossuary", "The Ossuary"},
      // CP437's pictures in the control positions (a smiley at 0x01) are not used: a
      // viewer printing the title could take them for control bytes.
      {"\u2591\u2592\u2593 Bones \u263A", "\xB0\xB1\xB2 Bones ?"},
      {"\u03B1\u00DF\u03A3 caf\u00E9", "\xE0\xE1\xE4 caf\x82"},
      {"Emoji \U0001F600 and \u4E2D", "Emoji ? and ?"},
      {"a\xFF"
       "b\xC3"
       "c",
       "a?b?c"},  // not UTF-8 at all
  };
  // Each case is checked on its own so that a failure prints its UTF-8 input; each byte that is
  // not valid UTF-8, such as a lone 0xFF or a lead byte with no continuation, becomes one question
  // mark.
  for (const auto& c : cases) EXPECT_EQ(cp437_from_utf8(c.utf8), c.cp437) << c.utf8;
}

TEST(AnsFile, SauceRecordHasItsFieldsWhereViewersReadThem) {
  const SauceFields fields{"A title much longer than thirty-five characters, cut",
                           "20261213",
                           0x01020304,
                           {132, 43},
                           true};
  const std::string record = sauce_record(fields);
  // One 0x1A byte comes before the 128-byte SAUCE block, so every offset below is into `sauce`,
  // the block itself.
  ASSERT_EQ(record.size(), 129U);
  EXPECT_EQ(record[0], '\x1A');
  const std::string sauce = record.substr(1);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(7, 35),
            std::string("A title much longer than thirty-five characters").substr(0, 35));
  EXPECT_EQ(sauce.substr(42, 40), std::string(40, ' '));  // author and group
  EXPECT_EQ(sauce.substr(82, 8), "20261213");
  // The file size is little-endian: 0x01020304 is stored as 04 03 02 01.
  EXPECT_EQ(sauce.substr(90, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(sauce[94], 1);
  EXPECT_EQ(sauce[95], 1);
  // Columns and lines are two little-endian 16-bit numbers (132 is 0x84 and 43 is 0x2B), followed
  // by four zero bytes.
  EXPECT_EQ(sauce.substr(96, 8), std::string("\x84\x00\x2B\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(sauce[104], 0);
  EXPECT_EQ(sauce[105], 0x03);  // iCE colours, 8-pixel letters
  EXPECT_EQ(sauce.substr(106), std::string("IBM VGA") + std::string(15, '\0'));

  const SauceFields plain{"Short", "20260101", 10, {80, 25}, false};
  const std::string short_title = sauce_record(plain).substr(1);
  EXPECT_EQ(short_title.substr(7, 35), "Short" + std::string(30, ' '));
  // Without iCE colours the flags byte's low bit is clear, giving 0x02 against 0x03 above.
  EXPECT_EQ(short_title[105], 0x02);
}

TEST(AnsFile, TheDateFollowsSourceDateEpoch) {
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(sauce_date_today(), "20231114");
  ::unsetenv("SOURCE_DATE_EPOCH");
  // Without the variable the test does not fix the value, so only its eight-character length is
  // checked.
  EXPECT_EQ(sauce_date_today().size(), 8U);
}

}  // namespace
}  // namespace bbsad
