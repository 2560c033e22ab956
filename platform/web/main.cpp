#include <memory>

#include "platform/emulated/show_session.h"
#include "platform/web/page_host.h"
#include "platform/web/picture_preview.h"

// The show runs again and again: each run is the program started afresh,
// on a new card with the field all zero and the generator at its start, and
// after Esc the text screen waits for the click or key that starts the next.
// The first waits for the site's picture (picture.png beside the page); a
// picture the visitor previews ends the running show (the page host holds
// Esc down for it) and starts the next with it at once.
int main() {
  namespace preview = bbsad::picture_preview;
  // Without its picture the page has said why; there is nothing to show.
  if (!preview::load_site_picture()) return 0;
  for (;;) {
    bbsad::PageHost host;
    const auto session = std::make_unique<bbsad::ShowSession>(
        host, bbsad::Artwork{preview::picture(), preview::colours()});
    session->run();
    if (!preview::take_waiting()) bbsad::PageHost::wait_for_restart();
  }
}
