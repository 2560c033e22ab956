/*
 * Converts a rendered cairo image into palette indices: it lists the allowed entries with their
 * screen colours, then gives each pixel the entry at the smallest squared RGB distance. Results
 * are remembered per 24-bit colour, so each distinct colour is matched once however many pixels
 * share it. Alpha is dropped, so the surface is expected to be opaque and exactly picture_form's
 * size.
 */
#include "adkit/drawing/nearest_colours.h"

#include <limits>
#include <unordered_map>

#include "adkit/picture/picture_form.h"
#include "artwork/colour_table.h"
#include "platform/emulated/emulated_adapter.h"

namespace bbsad {

namespace {

// Colours are stored already expanded, so distances are measured in displayed colour, not in table
// levels.
struct Candidate {
  std::uint8_t index;
  int red, green, blue;
};

// Entry 218, (1, 1, 1), is black to the eye; faint edges are better
// mapped to black itself or to a dark red.
constexpr int near_black = 218;

std::vector<Candidate> allowed_colours() {
  std::vector<Candidate> colours;
  for (int i = 0; i < 256; ++i) {
    // Entries left out here can never be chosen for any pixel.
    if (!picture_form::is_allowed_index(i) || i == near_black) {
      continue;
    }
    const auto entry = static_cast<std::size_t>(i);
    colours.push_back({static_cast<std::uint8_t>(i),
                       EmulatedAdapter::expand_level(colour_table.red(entry)),
                       EmulatedAdapter::expand_level(colour_table.green(entry)),
                       EmulatedAdapter::expand_level(colour_table.blue(entry))});
  }
  return colours;
}

std::uint8_t nearest(const std::vector<Candidate>& colours, int red, int green, int blue) {
  // Only a strictly smaller distance replaces the best, so on a tie the entry listed first, the
  // lower index, stays; e.g. a pixel at red 10 between reds 0 and 20 is 100 from both. An empty
  // list gives index 0.
  int best_distance = std::numeric_limits<int>::max();
  std::uint8_t best = 0;
  for (const Candidate& c : colours) {
    const int distance = (c.red - red) * (c.red - red) + (c.green - green) * (c.green - green) +
                         (c.blue - blue) * (c.blue - blue);
    if (distance < best_distance) {
      best_distance = distance;
      best = c.index;
    }
  }
  return best;
}

}  // namespace

std::vector<std::uint8_t> nearest_allowed_indices(cairo_surface_t* image) {
  // Flushing makes pending drawing reach the memory read below.
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  // Rows can be padded past width times four bytes, so each row is found by stride.
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image));
  const std::vector<Candidate> colours = allowed_colours();
  std::unordered_map<std::uint32_t, std::uint8_t> known;
  std::vector<std::uint8_t> indices(picture_form::frame_size);
  const auto width = static_cast<std::size_t>(picture_form::width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture_form::height); ++y) {
    // Cairo keeps a pixel as one native 32-bit word: 0xAARRGGBB.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (std::size_t x = 0; x < width; ++x) {
      // For an opaque pixel cairo's premultiplied RGB equals the plain colour, so the masked word
      // serves as the key.
      const std::uint32_t pixel = row[x] & 0xFFFFFFU;
      // A new colour is inserted as 0 and fresh tells that its nearest entry still has to be
      // found.
      auto [place, fresh] = known.try_emplace(pixel, 0);
      if (fresh) {
        place->second =
            nearest(colours, static_cast<int>(pixel >> 16), static_cast<int>((pixel >> 8) & 0xFF),
                    static_cast<int>(pixel & 0xFF));
      }
      indices[y * width + x] = place->second;
    }
  }
  return indices;
}

}  // namespace bbsad
