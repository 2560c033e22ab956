#include "platform/web/picture_preview.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/picture_checks.h"

// clang-format off
EM_ASYNC_JS(void, page_site_picture, (), { await Module.page.sitePicture(); });
EM_JS(void, page_site_picture_refused, (const char* text), {
  Module.page.sitePictureRefused(UTF8ToString(text));
});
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
bool site_picture_taken = false;
bool new_picture = false;

// A PNG file the page decoded, through the checks a picture file given to
// the window gets: name is the file's; decoder_error is the page
// decoder's reason when it could not decode the bytes (then the rest is
// unused). On success the picture is the one shown from the next start.
struct DecodedFile {
  const std::uint8_t* file;
  std::size_t file_size;
  const char* name;
  const char* decoder_error;
  PngHeader header;
  const std::uint8_t* palette;
  std::size_t palette_entries;
  const std::uint8_t* indices;
};

bool take(const DecodedFile& decoded, std::string& error, std::string& warnings) {
  const std::string file_name = decoded.name;
  if (!has_png_signature(decoded.file, decoded.file_size)) {
    error = file_name + ": not a PNG file";
    return false;
  }
  if (*decoded.decoder_error != '\0') {
    error = file_name + ": damaged PNG (" + decoded.decoder_error + ")";
    return false;
  }
  const PictureCheck check =
      check_decoded_picture(file_name, decoded.header, decoded.palette, decoded.palette_entries,
                            decoded.indices, checked_picture, checked_colours);
  if (!check.ok()) {
    error = check.error;
    return false;
  }
  shown_picture = checked_picture;
  shown_colours = checked_colours;
  for (const std::string& warning : check.warnings) warnings += warning + "\n";
  return true;
}

}  // namespace

bool load_site_picture() {
  page_site_picture();
  return site_picture_taken;
}

const Picture& picture() {
  return shown_picture;
}

const ColourTable& colours() {
  return shown_colours;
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

// A picture file the page decoded: the site's own (site is 1) or one the
// visitor chose. file and file_size are its bytes, name is its name,
// decoder_error the page decoder's reason when it could not decode them;
// then its header, its palette and its indices. The page hears back a
// refusal; of a previewed picture, also that it is taken for the next
// show, which starts at once. The site's starts the first show.
extern "C" EMSCRIPTEN_KEEPALIVE void bbsad_take_picture(
    int site, const std::uint8_t* file, std::size_t file_size, const char* name,
    const char* decoder_error, std::uint32_t width, std::uint32_t height, int depth,
    int colour_type, const std::uint8_t* palette, std::size_t palette_entries,
    const std::uint8_t* indices) {
  using namespace bbsad::picture_preview;
  std::string error;
  std::string warnings;
  const bool taken = take({file,
                           file_size,
                           name,
                           decoder_error,
                           {width, height, depth, colour_type},
                           palette,
                           palette_entries,
                           indices},
                          error, warnings);
  if (!taken) {
    (site != 0 ? page_site_picture_refused : page_picture_refused)(error.c_str());
  } else if (site != 0) {
    site_picture_taken = true;
  } else {
    new_picture = true;
    page_picture_taken(name, warnings.c_str());
  }
}
