#include "platform/web/picture_preview.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/picture_checks.h"

// clang-format off
EM_JS(void, page_picture_refused, (const char* text), {
  Module.page.pictureRefused(UTF8ToString(text));
});
EM_JS(void, page_picture_taken, (const char* name, const char* warnings), {
  Module.page.pictureTaken(UTF8ToString(name), UTF8ToString(warnings));
});
// clang-format on

namespace bbsad::picture_preview {
namespace {

// Checked into a picture of its own, so that a refused file leaves the one
// on show for the next start.
Picture checked_picture;
ColourTable checked_colours;
Picture shown_picture;
ColourTable shown_colours;
bool previewing = false;
bool new_picture = false;

}  // namespace

const Picture& picture() {
  return previewing ? shown_picture : built_in_picture;
}

const ColourTable& colours() {
  return previewing ? shown_colours : built_in_colour_table;
}

bool waiting() {
  return new_picture;
}

bool take_waiting() {
  const bool was = new_picture;
  new_picture = false;
  return was;
}

}  // namespace bbsad::picture_preview

// A picture file the page decoded, with the same checks as a picture file
// given to the window: name is the file's; decoder_error is the page
// decoder's reason when it could not decode the bytes (then the rest is
// unused). The page hears back which it is: refused, or taken for the next
// show, which starts at once.
extern "C" EMSCRIPTEN_KEEPALIVE void bbsad_preview_picture(
    const std::uint8_t* file, std::size_t file_size, const char* name, const char* decoder_error,
    std::uint32_t width, std::uint32_t height, int depth, int colour_type,
    const std::uint8_t* palette, std::size_t palette_entries, const std::uint8_t* indices) {
  using namespace bbsad;
  using namespace bbsad::picture_preview;
  const std::string file_name = name;
  if (!has_png_signature(file, file_size)) {
    page_picture_refused((file_name + ": not a PNG file").c_str());
    return;
  }
  if (*decoder_error != '\0') {
    page_picture_refused((file_name + ": damaged PNG (" + decoder_error + ")").c_str());
    return;
  }
  const PictureCheck check =
      check_decoded_picture(file_name, {width, height, depth, colour_type}, palette,
                            palette_entries, indices, checked_picture, checked_colours);
  if (!check.ok()) {
    page_picture_refused(check.error.c_str());
    return;
  }
  shown_picture = checked_picture;
  shown_colours = checked_colours;
  previewing = true;
  new_picture = true;
  std::string warnings;
  for (const std::string& warning : check.warnings) warnings += warning + "\n";
  page_picture_taken(file_name.c_str(), warnings.c_str());
}
