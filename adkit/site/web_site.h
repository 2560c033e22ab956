#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adkit/package/ad_package.h"
#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad::site {

// An ad's web site is the prebuilt site installed with bbsad (the page,
// its script, the show compiled to WebAssembly, the PNG decoder in lib/)
// with the ad's own parts added: the page filled in with the board's words
// from its template, the picture the page loads and checks, and the icon
// drawn from it. No compiler is needed.
inline constexpr const char* page_template = "index.html.in";
inline constexpr const char* page_name = "index.html";
inline constexpr const char* picture_name = "picture.png";
inline constexpr const char* icon_name = "favicon.png";
inline constexpr int icon_size = 32;

struct Page {
  std::string html;
  std::string error;  // empty when the page was made
};

// The page from its template: @BOARD@ (the title and the screen's name),
// @DESCRIPTION@ (what search engines and link previews show) and
// @AD_LINE@ (the pitch and number in the caption under the screen), each
// in HTML's escapes. A template without them, or text that is not UTF-8
// or holds control characters, is an error.
Page fill_page(const std::string& page_template_text, const dos::BoardText& board);

// Writes the site into folder, which exists and is empty: the prebuilt
// site's files, the page, the picture file's bytes as the picture (checked
// by the caller into picture and colours), and its icon. Returns an error
// naming the file, or empty.
std::string write_site(const std::string& prebuilt, const std::vector<std::uint8_t>& picture_file,
                       const Picture& picture, const ColourTable& colours,
                       const dos::BoardText& board, const std::string& folder);

}  // namespace bbsad::site
