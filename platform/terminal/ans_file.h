#pragma once

#include <cstdint>
#include <string>

#include "platform/emulated/show_session.h"
#include "platform/files/output_file.h"
#include "platform/terminal/screen_encoder.h"

namespace bbsad {

// What a SAUCE record says of an ANSI screen.
struct SauceFields {
  std::string title;            // UTF-8; written in CP437 ('?' for what it lacks), at most 35 bytes
  std::string date;             // CCYYMMDD
  std::uint32_t file_size = 0;  // the bytes before the end-of-file mark
  CellSize size;
  bool ice_colours = false;
};

// The end-of-file mark (0x1A) and the 128-byte SAUCE record that BBS software and
// viewers read: an ANSI screen (DataType 1, FileType 1) of size.columns x size.lines
// in the "IBM VGA" font, 8 pixels a letter, the iCE flag where bright backgrounds are used.
std::string sauce_record(const SauceFields& fields);

// UTF-8 text in CP437, '?' for each character CP437 does not have.
std::string cp437_from_utf8(const std::string& text);

// Today in UTC as CCYYMMDD, or the day of SOURCE_DATE_EPOCH where that is set, so
// builds that fix the time make the same file.
std::string sauce_date_today();

// Writes the screen of frame `frame` as the ansi kind draws it on a blank terminal of
// `size` (a standard BBS screen for a login sequence), in plain attributes at its end,
// then its SAUCE record.
class AnsFileSink final : public FrameSink {
 public:
  AnsFileSink(OutputFile& out, Artwork artwork, CellSize size, std::string title,
              std::uint64_t frame);
  bool take(const EmulatedAdapter& card, std::uint64_t frame) override;
  std::string finish() override;

 private:
  OutputFile& out_;
  ScreenEncoder encoder_;
  std::string title_;
  std::uint64_t frame_;
  bool written_ = false;
};

}  // namespace bbsad
