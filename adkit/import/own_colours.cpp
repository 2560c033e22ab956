/*
 * Turns the artwork area into a 256-colour picture whose low palette entries are the fire's ramp
 * and whose upper entries hold colours chosen for the artwork. libimagequant runs twice on the
 * same RGB: first with the ramp's distinct colours fixed and room for ColourTable::picture_entries
 * more, each chosen colour then rounded to a 6-bit DAC level and back; then with every colour
 * fixed and none free, so the remap can use only those. The colour-to-entry map joins the two
 * passes and turns libimagequant's palette positions into picture entries.
 */
#include "adkit/import/own_colours.h"

#include <libimagequant.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "adkit/picture/picture_form.h"
#include "artwork/colour_table.h"
#include "platform/emulated/emulated_adapter.h"

namespace bbsad {
namespace {

// One deleter with an overload per handle type, so all three unique_ptr aliases share it and each
// handle is freed by its own libimagequant destroy call.
struct LiqRelease {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};
using Attr = std::unique_ptr<liq_attr, LiqRelease>;
using Image = std::unique_ptr<liq_image, LiqRelease>;
using Result = std::unique_ptr<liq_result, LiqRelease>;

using Rgb = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;

// The Quantiser reads 3 bytes per pixel for this many pixels, so rgb must hold at least 3 *
// area_pixels bytes.
constexpr int area_pixels = picture_form::width * picture_form::artwork_height;

// The colour a DAC level shows, and the level nearest an 8-bit value.
std::uint8_t shown(std::uint8_t level) {
  return EmulatedAdapter::expand_level(level);
}
std::uint8_t nearest_level(std::uint8_t value) {
  // Rounds an 8-bit value to the nearest of 64 levels: 128 gives (8064 + 127) / 255 = 32, 255
  // gives 63, 0 gives 0.
  return static_cast<std::uint8_t>((value * 63 + 127) / 255);
}

// Each distinct colour of the fire's ramp (23 and 24 are one yellow, 40 to
// 191 one white) with its lowest entry.
std::map<Rgb, std::uint8_t> fire_colours() {
  std::map<Rgb, std::uint8_t> colours;
  // Walks from the highest entry down to 0, so where several entries show one colour the lowest
  // writes last and stays; `entry-- > 0` stops at 0 without the unsigned index wrapping.
  for (std::size_t entry = ColourTable::fire_entries; entry-- > 0;) {
    colours[{shown(colour_table.red(entry)), shown(colour_table.green(entry)),
             shown(colour_table.blue(entry))}] = static_cast<std::uint8_t>(entry);
  }
  return colours;
}

// Each Quantiser is built fresh for one pass, because quantise adds its fixed colours to the image
// and a second call would add them again.
struct Quantiser {
  Attr attr{liq_attr_create()};
  Image image;
  std::vector<std::uint8_t> rgba;

  // Every pixel is made opaque: the artwork already lies on black, so no alpha is left to keep.
  explicit Quantiser(const std::vector<std::uint8_t>& rgb) : rgba(std::size_t{area_pixels} * 4) {
    for (std::size_t i = 0; i < area_pixels; ++i) {
      std::copy_n(&rgb[3 * i], 3, &rgba[4 * i]);
      rgba[4 * i + 3] = 0xFF;
    }
    image.reset(liq_image_create_rgba(attr.get(), rgba.data(), picture_form::width,
                                      picture_form::artwork_height, 0));
  }

  // Quantises with these colours kept and room for `free` more.
  [[nodiscard]] Result quantise(const std::vector<Rgb>& fixed, int free) const {
    // The limit is the fixed colours plus the free ones; with free at 0 libimagequant can only
    // return the fixed colours.
    liq_set_max_colors(attr.get(), static_cast<int>(fixed.size()) + free);
    for (const auto& [red, green, blue] : fixed) {
      liq_image_add_fixed_color(image.get(), liq_color{red, green, blue, 0xFF});
    }
    liq_result* result = nullptr;
    // A failed quantisation gives a null Result, which the caller turns into the picture's error.
    if (liq_image_quantize(image.get(), attr.get(), &result) != LIQ_OK) return nullptr;
    return Result(result);
  }
};

}  // namespace

OwnColourPicture choose_own_colours(const std::vector<std::uint8_t>& rgb, bool dither) {
  OwnColourPicture picture;
  // All indices start at 0, so the rows below the artwork area stay black; only the first
  // area_pixels indices are written later.
  picture.indices.assign(picture_form::frame_size, 0);
  picture.palette.fill(0);
  const std::map<Rgb, std::uint8_t> fire = fire_colours();
  std::vector<Rgb> fire_list;
  fire_list.reserve(fire.size());
  for (const auto& [colour, entry] : fire) fire_list.push_back(colour);

  // First the colours: libimagequant picks 64 beside the fire's, which are
  // then rounded to what the DAC can show.
  std::map<Rgb, std::uint8_t> entries = fire;
  {
    Quantiser chooser(rgb);
    const Result chosen =
        chooser.quantise(fire_list, static_cast<int>(ColourTable::picture_entries));
    if (!chosen) {
      picture.error = "libimagequant could not choose the colours";
      return picture;
    }
    const liq_palette* palette = liq_get_palette(chosen.get());
    std::vector<Rgb> own;
    for (unsigned i = 0; i < palette->count; ++i) {
      const liq_color c = palette->entries[i];
      // After rounding to what the DAC shows, two chosen colours can become one and a chosen
      // colour can match a ramp colour; either way it is kept only once.
      const Rgb colour{shown(nearest_level(c.r)), shown(nearest_level(c.g)),
                       shown(nearest_level(c.b))};
      if (!entries.contains(colour)) {
        entries[colour] = 0;  // numbered below
        own.push_back(colour);
      }
    }
    // Dark to light, so that a palette editor shows them in order.
    std::sort(own.begin(), own.end(), [](const Rgb& a, const Rgb& b) {
      const auto light = [](const Rgb& c) {
        return 299 * std::get<0>(c) + 587 * std::get<1>(c) + 114 * std::get<2>(c);
      };
      return std::make_pair(light(a), a) < std::make_pair(light(b), b);
    });
    for (std::size_t k = 0; k < own.size(); ++k) {
      // Own colours take the entries just above the ramp, darkest first.
      entries[own[k]] = static_cast<std::uint8_t>(ColourTable::fire_entries + k);
    }
  }
  // Copies every ramp entry, including the duplicates that entries holds only once, so each ramp
  // slot has its level expanded to 8 bits.
  for (std::size_t level = 0; level < 3 * ColourTable::fire_entries; ++level) {
    picture.palette[level] = shown(colour_table.levels[level]);
  }
  // For ramp colours this rewrites the value just copied; for own colours it fills entries from
  // fire_entries upward.
  for (const auto& [colour, entry] : entries) {
    const std::size_t at = 3 * std::size_t{entry};
    std::tie(picture.palette[at], picture.palette[at + 1], picture.palette[at + 2]) = colour;
  }

  // Then the pixels: with every colour fixed and no room for others,
  // libimagequant maps (and dithers) to exactly these.
  std::vector<Rgb> all;
  all.reserve(entries.size());
  for (const auto& [colour, entry] : entries) all.push_back(colour);
  Quantiser mapper(rgb);
  // A new Quantiser, so the first pass's fixed colours are not on this image, and zero free
  // colours.
  const Result mapped = mapper.quantise(all, 0);
  if (!mapped) {
    picture.error = "libimagequant could not map the pixels";
    return picture;
  }
  liq_set_dithering_level(mapped.get(), dither ? 1.0F : 0.0F);
  std::vector<std::uint8_t> remapped(area_pixels);
  if (liq_write_remapped_image(mapped.get(), mapper.image.get(), remapped.data(),
                               remapped.size()) != LIQ_OK) {
    picture.error = "libimagequant could not map the pixels";
    return picture;
  }
  const liq_palette* palette = liq_get_palette(mapped.get());
  // libimagequant orders its palette its own way, so each of its positions is looked up by colour
  // to find the picture's entry.
  std::array<std::uint8_t, 256> entry_of{};
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color c = palette->entries[i];
    // The lookup needs the exact colour back; any other colour is reported instead of being mapped
    // to a wrong entry.
    const auto found = entries.find({c.r, c.g, c.b});
    if (found == entries.end()) {
      picture.error = "libimagequant mapped to a colour it was not given";
      return picture;
    }
    entry_of[i] = found->second;
  }
  // remapped covers only the artwork area, row after row, so it fills the top of the 640 x 480
  // indices.
  for (std::size_t i = 0; i < remapped.size(); ++i) picture.indices[i] = entry_of[remapped[i]];
  // The hidden bytes are forced to 0 after mapping, whatever colour the artwork had there.
  for (const std::size_t offset : picture_form::hidden_offsets()) picture.indices[offset] = 0;
  return picture;
}

}  // namespace bbsad
