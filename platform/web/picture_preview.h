#pragma once

#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad::picture_preview {

// The site's picture: picture.png beside the page, which page.js fetches
// and decodes and the module checks as the window checks a picture file.
// Waits for it; false when the page could not load it or the checks
// refused it (the page then says why).
bool load_site_picture();

// The picture and colours a show starts with: the site's until the
// visitor previews a picture of their own (dropped on the page, or chosen
// with the caption's button), which page.js hands over the same way
// through bbsad_take_picture.
const Picture& picture();
const ColourTable& colours();

// Whether a newly previewed picture waits for its show; the running show
// ends for it. Taking it clears it.
bool waiting();
bool take_waiting();

}  // namespace bbsad::picture_preview
