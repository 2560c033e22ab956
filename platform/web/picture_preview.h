#pragma once

#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad::picture_preview {

// The picture and colours a show starts with: the built-in ones until the
// visitor previews a picture of their own (dropped on the page, or chosen
// with the caption's button), which page.js decodes and hands over through
// bbsad_preview_picture.
const Picture& picture();
const ColourTable& colours();

// Whether a newly previewed picture waits for its show; the running show
// ends for it. Taking it clears it.
bool waiting();
bool take_waiting();

}  // namespace bbsad::picture_preview
