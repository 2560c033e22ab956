/*
 * Writes one emulated frame as an ANSI file. The screen encoder draws frame frame_, an attribute
 * reset ends it, and a SAUCE record follows that is built from the title, the date, the screen's
 * byte count and the cell size. The record is a 128-byte string of spaces with fields laid over it
 * at fixed offsets, numbers low byte first. The title goes through iconv into CP437 one character
 * at a time. finish reports an error if the chosen frame never arrived.
 */
#include "platform/terminal/ans_file.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/files/source_date.h"

namespace bbsad {

namespace {

// Copies at most width bytes. Shorter text leaves the rest of the field as it was (spaces here),
// and a 40-byte title keeps only its first 35.
void put_text(std::string& record, std::size_t offset, std::size_t width, const std::string& text) {
  const std::size_t length = std::min(width, text.size());
  record.replace(offset, length, text, 0, length);
}

// Low byte first: 80 columns gives the bytes 0x50, 0x00.
void put_u16(std::string& record, std::size_t offset, unsigned value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put_u32(std::string& record, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The length of the UTF-8 sequence at text[i], or 1 where none starts there.
std::size_t sequence_length(const std::string& text, std::size_t i) {
  // Bytes below 0xC0 (ASCII or a stray continuation byte) and leads from 0xF8 on count as one
  // byte. A sequence cut short by the end of the text, or broken by a non-continuation byte, also
  // counts as one, so the caller always moves forward and each bad byte turns into one '?'.
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0xC0   ? 1
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF8 ? 4
                                           : 1;
  if (i + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::string cp437_from_utf8(const std::string& text) {
  iconv_t convert = iconv_open("CP437", "UTF-8");
  // iconv_open's failure value is (iconv_t)-1.
  if (convert == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    // Without a converter, every byte becomes '?', so the title's byte length is kept.
    return std::string(text.size(), '?');          // NOLINT(modernize-return-braced-init-list)
  }
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    // One character at a time, so one that CP437 lacks becomes a single '?'.
    const std::size_t length = sequence_length(text, i);
    std::string in = text.substr(i, length);
    char out_byte[8];
    char* in_pointer = in.data();
    std::size_t in_left = in.size();
    char* out_pointer = out_byte;
    std::size_t out_left = sizeof out_byte;
    // Counts as a success only when iconv takes the whole sequence and writes exactly one byte. A
    // missing character, or a byte iconv rejects, gives '?'.
    if (iconv(convert, &in_pointer, &in_left, &out_pointer, &out_left) ==
            static_cast<std::size_t>(-1) ||
        out_pointer != out_byte + 1) {
      result += '?';
      // Resets the converter's state after a failure, so the next character starts clean.
      iconv(convert, nullptr, nullptr, nullptr, nullptr);
    } else {
      result += out_byte[0];
    }
    i += length;
  }
  iconv_close(convert);
  return result;
}

std::string sauce_date_today() {
  const std::time_t now = source_date_epoch().value_or(std::time(nullptr));
  std::tm day{};
  // gmtime_r gives the day in UTC, so the date does not depend on the local zone.
  gmtime_r(&now, &day);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &day);
  return text;
}

std::string sauce_record(const SauceFields& fields) {
  std::string sauce(128, ' ');
  put_text(sauce, 0, 7, "SAUCE00");
  put_text(sauce, 7, 35, cp437_from_utf8(fields.title));
  // Author (20) and group (20) stay blank.
  put_text(sauce, 82, 8, fields.date);
  put_u32(sauce, 90, fields.file_size);
  sauce[94] = 1;  // DataType: character
  sauce[95] = 1;  // FileType: ANSi
  put_u16(sauce, 96, static_cast<unsigned>(fields.size.columns));
  put_u16(sauce, 98, static_cast<unsigned>(fields.size.lines));
  put_u16(sauce, 100, 0);
  put_u16(sauce, 102, 0);
  sauce[104] = 0;  // no comment lines
  // Bit 0: iCE colours; bits 1-2 = 01: letters 8 pixels wide.
  sauce[105] = static_cast<char>((fields.ice_colours ? 0x01 : 0x00) | 0x02);
  std::string font = "IBM VGA";
  // Pads the font name to its 22-byte field with NULs, not spaces.
  font.resize(22, '\0');
  sauce.replace(106, 22, font);
  // The mark comes before the record, so the result is 129 bytes.
  return '\x1A' + sauce;
}

AnsFileSink::AnsFileSink(OutputFile& out, Artwork artwork, CellSize size, std::string title,
                         std::uint64_t frame)
    : out_(out),
      encoder_({TerminalKind::ansi, size, false}, artwork),
      title_(std::move(title)),
      frame_(frame) {}

bool AnsFileSink::take(const EmulatedAdapter& card, std::uint64_t frame) {
  // Every other frame is ignored and counts as a success.
  if (frame != frame_) return true;
  std::string screen;
  encoder_.encode_frame(card, screen);
  screen += "\x1b[0m";
  // file_size is taken after the reset and before the mark and the record are added, so it counts
  // only the screen bytes.
  const SauceFields fields{title_, sauce_date_today(), static_cast<std::uint32_t>(screen.size()),
                           encoder_.options().size, encoder_.used_ice_colours()};
  screen += sauce_record(fields);
  std::fwrite(screen.data(), 1, screen.size(), out_.stream());
  written_ = true;
  return out_.error().empty();
}

std::string AnsFileSink::finish() {
  // An empty string means success; otherwise this returns the missing-frame message or the file's
  // own error.
  if (!written_) return "the ANSI screen of frame " + std::to_string(frame_) + " was never shown";
  return out_.error();
}

}  // namespace bbsad
