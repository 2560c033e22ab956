/*
 * Turns an ad description into the board's name, phone number and pitch, and from those builds the
 * FILE_ID.DIZ and README.TXT an upload carries, then packs named byte buffers into a ZIP.
 * board_text_from_description pulls the text out, make_file_id_diz and make_readme lay it out as
 * lines, and dos_text is the last step each layout passes through: it converts the lines to code
 * page 437, checks their width and joins them with CRLF. write_zip stamps every entry with one
 * time taken from SOURCE_DATE_EPOCH when that is set, so the same inputs give the same archive
 * bytes.
 */
#include "adkit/package/ad_package.h"

#include <iconv.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>
#include <utility>

#include "adkit/description/ad_description.h"
#include "platform/files/source_date.h"

namespace bbsad::dos {
namespace {

// UTF-8 to code page 437, the DOS character set; false for a character it
// lacks.
bool to_cp437(const std::string& utf8, std::string& cp437) {
  // A converter is opened and closed on each call, so no state is kept between lines.
  iconv_t converter = iconv_open("CP437", "UTF-8");
  // iconv's failure value is (iconv_t)-1, a pointer made from an integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv takes a non-const input pointer and moves it forward, so it works on a copy of the text.
  std::string in = utf8;
  // Four bytes out per input byte, plus slack, is more than this conversion needs, so a lack of
  // output room never stops it partway.
  cp437.assign(4 * in.size() + 4, '\0');
  char* from = in.data();
  std::size_t from_left = in.size();
  char* to = cp437.data();
  std::size_t to_left = cp437.size();
  const std::size_t result = iconv(converter, &from, &from_left, &to, &to_left);
  iconv_close(converter);
  // Only the bytes iconv wrote are kept: the capacity minus what is left unused.
  cp437.resize(cp437.size() - to_left);
  // A character CP437 lacks makes iconv return (size_t)-1; the output then holds only what was
  // converted before it.
  return result != static_cast<std::size_t>(-1);
}

// Greedy wrapping at spaces: "a bb ccc" at width 4 gives "a bb" and "ccc". Runs of spaces give
// empty words, which are skipped, so no line starts or ends with a space. A word longer than the
// width stays alone on its own line, which dos_text then reports as too long.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    // A word joins the current line only if it fits with its one separating space; the first word
    // of a line is always taken.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The lines as CP437 text with CRLF ends; an error names a line too wide
// or a character code page 437 lacks.
TextFile dos_text(const std::vector<std::string>& lines, std::size_t width, bool centred) {
  TextFile file;
  for (const std::string& line : lines) {
    std::string cp437;
    if (!to_cp437(line, cp437)) {
      file.error = "'" + line + "' has a character that DOS's code page 437 lacks";
      return file;
    }
    // Width is measured after conversion, in CP437 bytes, which is one per character on screen.
    if (cp437.size() > width) {
      file.error = "'" + line + "' is longer than " + std::to_string(width) + " characters";
      return file;
    }
    // Centring pads the left only, rounding down: an 11-character line at width 45 gets (45 - 11)
    // / 2 = 17 spaces. Blank lines stay empty.
    if (centred && !cp437.empty()) cp437.insert(0, (width - cp437.size()) / 2, ' ');
    file.text += cp437 + "\r\n";
  }
  return file;
}

// The entries' DOS date and time from SOURCE_DATE_EPOCH, read as UTC so
// that every time zone writes the same bytes (otherwise libzip stamps them
// with the local time now). DOS dates start in 1980.
std::optional<std::pair<zip_uint16_t, zip_uint16_t>> reproducible_dos_time() {
  // With no SOURCE_DATE_EPOCH this returns nothing, and write_zip leaves libzip's own times.
  const std::optional<std::time_t> epoch = source_date_epoch();
  if (!epoch) return std::nullopt;
  constexpr std::time_t dos_epoch = 315532800;  // 1980-01-01 00:00:00 UTC
  // Times before 1980 are raised to its first second, since a DOS date cannot go earlier.
  const std::time_t when = std::max(*epoch, dos_epoch);
  std::tm utc{};
  // The DOS year field holds 7 bits counted from 1980, so 2107 is the last year it can store;
  // later dates also fall back to libzip's times.
  if (gmtime_r(&when, &utc) == nullptr || utc.tm_year > 2107 - 1900) return std::nullopt;
  // Hours in bits 11-15, minutes in 5-10 and seconds halved in 0-4: 13:45:30 packs as (13 << 11) |
  // (45 << 5) | 15 = 28079.
  const auto time =
      static_cast<zip_uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2));
  // Years since 1980 in bits 9-15, month 1-12 in 5-8 and day in 0-4: 5 March 2024 packs as (44 <<
  // 9) | (3 << 5) | 5 = 22629.
  const auto date =
      static_cast<zip_uint16_t>(((utc.tm_year - 80) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday);
  return std::pair{time, date};
}

}  // namespace

// Both tests must hold: "555-1234" passes with 7 digits, "(555) 12" fails with 5, and any letter
// fails it whatever the count. An empty line has no digits and fails.
bool looks_like_phone(const std::string& line) {
  const auto digits = std::count_if(
      line.begin(), line.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  const bool only_number = std::all_of(line.begin(), line.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0 ||
           std::string_view(" ()-+./").find(c) != std::string_view::npos;
  });
  return digits >= 7 && only_number;
}

BoardText board_text_from_description(const std::string& description, const std::string& name,
                                      std::string& error) {
  BoardText board;
  // A parse error is passed on as it is and the board is returned empty.
  const AdParse parse = parse_ad_description(description, name);
  if (!parse.error.empty()) {
    error = parse.error;
    return board;
  }
  board.board = parse.ad.title.text;
  board.pitch = parse.ad.banner.text;
  // The left block is searched before the right, and only the first line that looks like a number
  // is kept.
  for (const auto* block : {&parse.ad.left, &parse.ad.right}) {
    for (const AdLine& line : *block) {
      if (board.phone.empty() && looks_like_phone(line.text)) board.phone = line.text;
    }
  }
  return board;
}

TextFile make_file_id_diz(const BoardText& board) {
  // Layout: the wrapped name, the phone, a blank line, the wrapped pitch, a blank line and the
  // format line. An empty phone still takes its line.
  std::vector<std::string> lines = wrapped(board.board, diz_width);
  lines.push_back(board.phone);
  lines.emplace_back();
  for (const std::string& line : wrapped(board.pitch, diz_width)) lines.push_back(line);
  lines.emplace_back();
  lines.emplace_back("BBS ad for DOS: 386, VBE 640x480x256");
  // The count is checked before any conversion: a name of 1 line and a pitch of 5 lines make
  // exactly 10 and fit, while a 6-line pitch makes 11 and fails.
  if (lines.size() > diz_lines) {
    TextFile file;
    file.error = "the board's name and pitch take " + std::to_string(lines.size()) +
                 " lines of FILE_ID.DIZ; it holds " + std::to_string(diz_lines);
    return file;
  }
  return dos_text(lines, diz_width, true);
}

// Lines are not centred and may be up to 78 characters wide. The first line joins name and phone
// even when the phone is empty.
TextFile make_readme(const BoardText& board, const std::string& exe_name) {
  constexpr std::size_t width = 78;
  std::vector<std::string> lines = {
      board.board + " - " + board.phone,
      "",
  };
  for (const std::string& line : wrapped(board.pitch, width)) lines.push_back(line);
  const std::vector<std::string> body = {
      "",
      exe_name + " is the board's advertisement for DOS: its picture on a 640x480",
      "screen in 256 colours, with a fire burning along the bottom edge.",
      "",
      "Running it",
      "  Type " + exe_name.substr(0, exe_name.find('.')) +
          " at the DOS prompt. It takes no arguments and reads no files.",
      "",
      "Keys",
      "  Esc ends the show and leaves the screen in 80x25 text mode.",
      "",
      "What it needs",
      "  - a 386 or later processor;",
      "  - a VGA card with VESA BIOS Extensions (VBE) offering mode 101h",
      "    (640x480, 256 colours); without it the program says so and ends;",
      "  - 160 KB of free conventional memory.",
      "  The fire moves at one frame per screen refresh (70 a second) on a",
      "  486DX2-66 or faster; slower machines show it slower.",
      "",
      "In DOSBox",
      "  machine=svga_s3 (the default) and, for full speed, cycles=fixed 20000",
      "  or more: the default cycles=auto gives a program like this about",
      "  3,000 cycles, and the fire about 11 frames a second instead of 70.",
      "",
      // One line, with the version spliced in.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "Made with bbsad " BBSAD_VERSION ", MIT License.",
  };
  lines.insert(lines.end(), body.begin(), body.end());
  return dos_text(lines, width, false);
}

std::string write_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  // Computed once, so every entry carries the same stamp.
  const auto dos_time = reproducible_dos_time();
  int code = 0;
  // ZIP_TRUNCATE makes an existing file at the path start over empty rather than have entries
  // added to it.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = "cannot write " + path + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return message;
  }
  for (const ZipEntry& entry : entries) {
    // With freep 0 libzip neither copies nor frees the bytes, so each entry's buffer must outlive
    // zip_close below.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index =
        source == nullptr ? -1
                          : zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_CP437);
    // When zip_file_add succeeds the archive owns the source, so it is freed here only when the
    // add itself failed; a failure to set the time leaves it to zip_discard.
    if (index < 0 || (dos_time && zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index),
                                                       dos_time->first, dos_time->second, 0) < 0)) {
      if (source != nullptr && index < 0) zip_source_free(source);
      std::string message =
          "cannot add " + entry.name + " to " + path + ": " + zip_strerror(archive);
      // Discarding drops all entries without writing, so a failed entry leaves no archive at the
      // path.
      zip_discard(archive);
      return message;
    }
  }
  // zip_close is where the archive is actually written; on failure the archive is still open and
  // has to be discarded.
  if (zip_close(archive) < 0) {
    std::string message = "cannot write " + path + ": " + zip_strerror(archive);
    zip_discard(archive);
    return message;
  }
  return {};
}

}  // namespace bbsad::dos
