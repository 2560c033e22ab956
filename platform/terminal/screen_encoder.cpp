/*
 * Turns each frame of the emulated adapter into terminal bytes, through an Impl behind
 * ScreenEncoder. For the sixel kind it sends the whole screen as an image once, then one band
 * image per frame. For the other kinds, lay_out draws the artwork into a cell grid once, BandCells
 * updates the grid from the adapter each frame, and CellWriter sends only the cells that changed.
 * invalidate makes the next frame a full redraw, and resize lays everything out anew.
 */
#include "platform/terminal/screen_encoder.h"

#include <optional>

#include "platform/terminal/cell_band.h"
#include "platform/terminal/cell_grid.h"
#include "platform/terminal/cell_palette.h"
#include "platform/terminal/cell_picture.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/sixel_encoder.h"

namespace bbsad {

class ScreenEncoder::Impl {
 public:
  Impl(const EncoderOptions& options, Artwork artwork)
      : options_(options), artwork_(artwork), palette_(options.kind, options.ice_colours) {
    lay_out();
  }

  void encode_frame(const EmulatedAdapter& card, std::string& out) {
    if (options_.kind == TerminalKind::sixel) {
      if (!drawn_) {
        // Plain attributes, a clear screen and the cursor at home before the first full image.
        out += "\x1b[0m\x1b[2J\x1b[H";
        sixel_.write_screen(card, out);
      } else {
        // Each image starts at the cursor, which the one before left below itself.
        const std::size_t mark = out.size();
        out += "\x1b[H";
        // When write_band returns false, the home sequence is cut off with it, so the frame adds
        // no bytes.
        if (!sixel_.write_band(card, out)) out.resize(mark);
      }
      drawn_ = true;
      return;
    }
    band_->update(card, grid_);
    // Once it has drawn the screen, the writer looks for changes only from the band's first line
    // on.
    writer_->write(grid_, out, grid_.layout.band_line);
  }

  void invalidate() {
    drawn_ = false;
    if (writer_) writer_->forget();
  }

  void resize(CellSize size) {
    options_.size = size;
    lay_out();
  }

  [[nodiscard]] const EncoderOptions& options() const { return options_; }
  // False until a layout has made a writer, which the sixel kind never does.
  [[nodiscard]] bool used_ice_colours() const { return writer_ && writer_->used_blink(); }

 private:
  void lay_out() {
    drawn_ = false;
    if (options_.kind == TerminalKind::sixel) return;
    grid_.layout = CellLayout::for_terminal(options_.size);
    grid_.cells.assign(cell_index(grid_.layout.lines, 0, grid_.layout.columns), {});
    draw_picture_cells(artwork_, options_.kind, palette_, grid_);
    // New band and writer objects replace the old ones; the new writer knows nothing of the
    // screen, so its first write clears it and draws every cell.
    band_.emplace(grid_.layout, palette_);
    writer_.emplace(options_.kind, grid_.layout);
  }

  EncoderOptions options_;
  Artwork artwork_;
  CellPalette palette_;
  CellGrid grid_;
  std::optional<BandCells> band_;
  std::optional<CellWriter> writer_;
  SixelEncoder sixel_;
  bool drawn_ = false;  // sixel: whether the whole screen has been sent
};

ScreenEncoder::ScreenEncoder(const EncoderOptions& options, Artwork artwork)
    : impl_(std::make_unique<Impl>(options, artwork)) {}
ScreenEncoder::ScreenEncoder(ScreenEncoder&&) noexcept = default;
ScreenEncoder& ScreenEncoder::operator=(ScreenEncoder&&) noexcept = default;
ScreenEncoder::~ScreenEncoder() = default;

void ScreenEncoder::encode_frame(const EmulatedAdapter& card, std::string& out) {
  impl_->encode_frame(card, out);
}
void ScreenEncoder::invalidate() {
  impl_->invalidate();
}
void ScreenEncoder::resize(CellSize size) {
  impl_->resize(size);
}
const EncoderOptions& ScreenEncoder::options() const {
  return impl_->options();
}
bool ScreenEncoder::used_ice_colours() const {
  return impl_->used_ice_colours();
}

}  // namespace bbsad
