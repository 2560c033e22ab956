#include "artwork/picture.h"
#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "platform/emulated/emulated_adapter.h"
#include "platform/web/page_host.h"
#include "platform/web/picture_preview.h"
#include "show/show_sequence.h"

namespace {

// As in the program image: alive for the whole page.
bbsad::FireField field;
bbsad::RandomGenerator random_generator;

}  // namespace

// The show runs again and again: each run is the program started afresh,
// on a new card with the field all zero and the generator at its start, and
// after Esc the text screen waits for the click or key that starts the next.
// A picture the visitor previews ends the running show and starts the next
// with it at once.
int main() {
  namespace preview = bbsad::picture_preview;
  for (;;) {
    field = bbsad::FireField{};
    random_generator = bbsad::RandomGenerator{};
    bbsad::PageHost host;
    bbsad::EmulatedAdapter card(host);
    // The steps of run_show, with a stop after start-up where a test may
    // hold the page at frame 0. The page's card always takes the mode.
    if (bbsad::start_show(card, preview::picture(), preview::colours()) == bbsad::StartUp::ready) {
      host.started(card);
      while (!bbsad::show_frame(card, field, random_generator) && !preview::waiting()) {
      }
      bbsad::end_show(card);
    }
    if (!preview::take_waiting()) bbsad::PageHost::wait_for_restart();
  }
}
