/*
 * Turns the still picture into cells through libchafa. picture_rgb expands the artwork's indices
 * through its colour levels into an RGB image. draw_picture_cells gives that image to a chafa
 * canvas with the layout's geometry and reads back each cell's symbol and colour pair. It then
 * maps the colours into the kind's palette and makes each cell showable. Only lines above
 * band_line are filled; BandCells::update fills the rest.
 */
#include "platform/terminal/cell_picture.h"

#include <chafa.h>

#include <cstddef>
#include <vector>

#include "platform/emulated/emulated_adapter.h"

namespace bbsad {

void picture_rgb(Artwork artwork, std::uint8_t* rgb) {
  for (std::size_t offset = 0; offset < EmulatedAdapter::visible_size; ++offset) {
    // Each screen offset splits into a piece and a byte within it. Bytes past piece_pixels take
    // colour index 0.
    const std::size_t piece = offset / Picture::piece_size;
    const std::size_t byte = offset % Picture::piece_size;
    const std::uint8_t index =
        byte < Picture::piece_pixels ? artwork.picture.pieces[piece][byte] : 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
      rgb[3 * offset + channel] =
          EmulatedAdapter::expand_level(artwork.colours.levels[3 * std::size_t{index} + channel]);
    }
  }
}

namespace {

// Owns one of chafa's reference-counted objects.
template <class T, void (*unref)(T*)>
struct Held {
  T* object;
  // Takes over the reference it is given and drops it on scope exit. Copying is deleted so each
  // object is released once, and the canvas goes before its config, and the config before the map.
  explicit Held(T* o) : object(o) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { unref(object); }
};

void add_symbols(ChafaSymbolMap* map, TerminalKind kind) {
  // ansi gets exactly the nine CP437 block symbols, each added as a range of one code point. Other
  // kinds get chafa's space, solid, half and quadrant symbols.
  if (kind == TerminalKind::ansi) {
    // Only what code page 437 has.
    static constexpr gunichar cp437_blocks[] = {
        symbols::space,       symbols::upper_half,   symbols::lower_half,
        symbols::full,        symbols::left_half,    symbols::right_half,
        symbols::light_shade, symbols::medium_shade, symbols::dark_shade};
    for (const gunichar symbol : cp437_blocks) chafa_symbol_map_add_by_range(map, symbol, symbol);
    return;
  }
  chafa_symbol_map_add_by_tags(
      map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                        CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD));
}

Rgb unpack(gint packed) {
  // chafa packs colours as 0xRRGGBB in a gint, and the top byte is ignored.
  const auto value = static_cast<std::uint32_t>(packed);
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

}  // namespace

void draw_picture_cells(Artwork artwork, TerminalKind kind, const CellPalette& palette,
                        CellGrid& grid) {
  const CellLayout& layout = grid.layout;
  // With no lines above the band, chafa is not run at all.
  if (layout.band_line == 0) return;
  std::vector<std::uint8_t> rgb(EmulatedAdapter::visible_size * 3);
  picture_rgb(artwork, rgb.data());

  Held<ChafaSymbolMap, chafa_symbol_map_unref> map(chafa_symbol_map_new());
  add_symbols(map.object, kind);
  Held<ChafaCanvasConfig, chafa_canvas_config_unref> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.object, layout.columns, layout.lines);
  // Truecolor mode yields exact RGB pairs, which the palette then reduces. Preprocessing and
  // dithering are off, so the fitted colours come only from the pixels.
  chafa_canvas_config_set_canvas_mode(config.object, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_symbol_map(config.object, map.object);
  chafa_canvas_config_set_preprocessing_enabled(config.object, FALSE);
  chafa_canvas_config_set_dither_mode(config.object, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_work_factor(config.object, 1.0F);
  Held<ChafaCanvas, chafa_canvas_unref> canvas(chafa_canvas_new(config.object));
  // The image is 640×480 RGB8, with rows of 640 × 3 bytes, as picture_rgb writes it.
  chafa_canvas_draw_all_pixels(canvas.object, CHAFA_PIXEL_RGB8, rgb.data(), 640, 480, 640 * 3);

  for (int line = 0; line < layout.band_line; ++line) {
    for (int column = 0; column < layout.columns; ++column) {
      gint foreground = 0;
      gint background = 0;
      chafa_canvas_get_colors_at(canvas.object, column, line, &foreground, &background);
      const Cell cell{chafa_canvas_get_char_at(canvas.object, column, line),
                      palette.nearest(unpack(foreground)), palette.nearest(unpack(background))};
      // showable is needed because chafa may pick a bright background that ansi without iCE
      // colours cannot show.
      grid.at(line, column) = palette.showable(cell);
    }
  }
}

}  // namespace bbsad
