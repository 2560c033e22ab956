/*
 * Turns the card's 640x480 screen, one palette index per byte, into sixel DCS strings.
 * write_screen sends the whole image and keeps a copy of the band rows. write_band compares those
 * rows with that copy and sends an image from band_row down only when they differ. write_image
 * writes the header, the 256 colour registers and the sixel rows. write_sixel_row collects each
 * colour's bits per column in the bits_ scratch, tracking each colour's column span so that only
 * spans it touches are cleared.
 */
#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bbsad {

namespace {

constexpr int width = 640;
constexpr int height = 480;
// The bytes of the rows from band_row on.
constexpr std::size_t band_size =
    static_cast<std::size_t>(height - SixelEncoder::band_row) * std::size_t{width};
// Where colour c's bits for column x are in the scratch.
constexpr std::size_t bits_at(std::uint8_t colour, int x) {
  return std::size_t{colour} * std::size_t{width} + static_cast<std::size_t>(x);
}

void append_number(std::string& out, int value) {
  // Twelve characters hold any 32-bit int, sign included.
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// A run of one sixel: "!n" and the character once where that is shorter.
void append_run(std::string& out, char sixel, int count) {
  // "!4x" is three bytes against four repeated ones; at three the two forms are the same length.
  if (count > 3) {
    out += '!';
    append_number(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::uint8_t SixelEncoder::shown_level(int percent) {
  // The percentage scaled to 16 bits, then the top byte: 50 gives 3276750/100 = 32767, and >> 8
  // gives 127.
  return static_cast<std::uint8_t>((percent * 65535 / 100) >> 8);
}

// A linear search with strict <, so a tie keeps the lower percentage. For level 128, 50 shows 127
// (off by 1) and 51 shows 130 (off by 2), so the result is 50.
int SixelEncoder::percent_for(std::uint8_t level) {
  int best = 0;
  for (int percent = 1; percent <= 100; ++percent) {
    if (std::abs(shown_level(percent) - level) < std::abs(shown_level(best) - level)) {
      best = percent;
    }
  }
  return best;
}

void SixelEncoder::write_screen(const EmulatedAdapter& card, std::string& out) {
  write_image(card, 0, out);
  const std::uint8_t* band = card.memory() + static_cast<std::size_t>(band_row) * width;
  band_sent_.assign(band, band + band_size);
}

bool SixelEncoder::write_band(const EmulatedAdapter& card, std::string& out) {
  const std::uint8_t* band = card.memory() + static_cast<std::size_t>(band_row) * width;
  // An empty band_sent_ (no image sent yet) fails the size check, so the band is written.
  if (band_sent_.size() == band_size &&
      std::memcmp(band_sent_.data(), band, band_sent_.size()) == 0) {
    return false;
  }
  write_image(card, band_row, out);
  band_sent_.assign(band, band + band_size);
  return true;
}

namespace {

// The percentage for each 8-bit level, and its text.
struct PercentTable {
  std::array<std::string, 256> text;
  PercentTable() {
    for (int level = 0; level < 256; ++level) {
      text[static_cast<std::size_t>(level)] =
          std::to_string(SixelEncoder::percent_for(static_cast<std::uint8_t>(level)));
    }
  }
};

}  // namespace

void SixelEncoder::write_image(const EmulatedAdapter& card, int first_row, std::string& out) {
  // Built on the first call only, so the 256 percentage strings are formatted once.
  static const PercentTable percents;
  // P2=1: pixels the image does not set keep what the terminal shows, so the rows
  // above first_row are sent as empty sixel rows.
  out += "\x1bP0;1;0q\"1;1;640;480";
  const auto palette = card.palette_rgb();
  for (int index = 0; index < 256; ++index) {
    out += '#';
    append_number(out, index);
    out += ";2";
    for (int channel = 0; channel < 3; ++channel) {
      out += ';';
      out += percents.text[palette[3 * static_cast<std::size_t>(index) +
                                   static_cast<std::size_t>(channel)]];
    }
  }
  // Each '-' moves down six pixel rows: first_row 408 gives 68 of them.
  for (int row = 0; row < first_row; row += 6) out += '-';
  for (int row = first_row; row < height; row += 6) {
    write_sixel_row(card.memory() + static_cast<std::size_t>(row) * width,
                    std::min(6, height - row), out);
    // No '-' after the last sixel row.
    if (row + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

void SixelEncoder::write_sixel_row(const std::uint8_t* pixels, int rows, std::string& out) {
  // A first column of width marks a colour as absent from this sixel row.
  first_column_.fill(width);
  end_column_.fill(0);
  for (int bit = 0; bit < rows; ++bit) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(bit) * width;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t colour = row[x];
      std::uint8_t& bits = bits_[bits_at(colour, x)];
      if (first_column_[colour] == width) {
        first_column_[colour] = x;
      } else if (x < first_column_[colour]) {
        // Columns before the first one seen hold stale bits from an earlier row.
        std::memset(&bits_[bits_at(colour, x)], 0,
                    static_cast<std::size_t>(first_column_[colour] - x));
        first_column_[colour] = x;
      }
      if (x >= end_column_[colour]) {
        // Clears the columns from the old end through x, so bits left from the previous sixel row
        // do not leak into this one.
        std::memset(&bits_[bits_at(colour, end_column_[colour])], 0,
                    static_cast<std::size_t>(x + 1 - end_column_[colour]));
        end_column_[colour] = x + 1;
      }
      bits = static_cast<std::uint8_t>(bits | (1U << bit));
    }
  }
  bool first = true;
  for (std::size_t colour = 0; colour < 256; ++colour) {
    if (first_column_[colour] == width) continue;
    // '$' returns to column 0 so the next colour overprints the same six rows.
    if (!first) out += '$';
    first = false;
    out += '#';
    append_number(out, static_cast<int>(colour));
    // Skips the columns before the colour's first one with '?' (no pixels set).
    if (first_column_[colour] > 0) append_run(out, '?', first_column_[colour]);
    const std::uint8_t* bits = &bits_[colour * width];
    int x = first_column_[colour];
    while (x < end_column_[colour]) {
      int end = x + 1;
      while (end < end_column_[colour] && bits[end] == bits[x]) ++end;
      // The sixel character is '?' plus the six-bit mask, so it ranges from 63 to 126.
      append_run(out, static_cast<char>('?' + bits[x]), end - x);
      x = end;
    }
  }
}

}  // namespace bbsad
