#include <memory>

#include "artwork/picture.h"
#include "platform/emulated/show_session.h"
#include "platform/web/page_host.h"

// The show runs again and again: each run is the program started afresh,
// on a new card with the field all zero and the generator at its start, and
// after Esc the text screen waits for the click or key that starts the next.
int main() {
  for (;;) {
    bbsad::PageHost host;
    const auto session = std::make_unique<bbsad::ShowSession>(
        host, bbsad::Artwork{bbsad::built_in_picture, bbsad::built_in_colour_table});
    session->run();
    bbsad::PageHost::wait_for_restart();
  }
}
