#include "platform/web/page_host.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>

#include "platform/emulated/retrace_clock.h"
#include "platform/web/picture_preview.h"

// The page's side of the host (page.js). Only these functions cross over.
// clang-format off
EM_JS(int, page_hold_frame, (), { return Module.page.holdFrame; });
EM_JS(void, page_begin_show, (), { Module.page.beginShow(); });
EM_JS(void, page_present, (const unsigned char* rgba, int size, int first_row, int end_row,
                          double frame), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + size), first_row, end_row, frame);
});
EM_JS(int, page_take_scan_code, (), { return Module.page.takeScanCode(); });
EM_JS(void, page_text_mode, (), { Module.page.textMode(); });
EM_ASYNC_JS(void, page_hold, (), { await Module.page.hold(); });
EM_ASYNC_JS(double, page_animation_frame_ms, (), { return await Module.page.animationFrame(); });
EM_ASYNC_JS(void, page_wait_for_restart, (), { await Module.page.restartRequested(); });
// clang-format on

namespace bbsad {
namespace {

constexpr double ns_per_ms = 1e6;

}  // namespace

PageHost::PageHost() : hold_frame_(page_hold_frame()), unpaced_(hold_frame_ >= 0) {
  page_begin_show();
}

std::uint64_t PageHost::now_ns() {
  return clock_ns_;
}

void PageHost::idle_until(std::uint64_t t_ns) {
  // The card lives through every moment up to the display's: after a slow
  // animation frame it runs the frames it missed without waiting.
  while (!unpaced_ && display_ns_ < t_ns) {
    display_ns_ += static_cast<std::uint64_t>(page_animation_frame_ms() * ns_per_ms + 0.5);
  }
  clock_ns_ = std::max(clock_ns_, t_ns);
}

void PageHost::retrace_began(EmulatedAdapter& card) {
  if (unpaced_) {
    // Nothing is shown on the way to the held frame; nothing could be seen.
    if (card.retraces_seen() == static_cast<std::uint64_t>(hold_frame_)) hold(card);
  } else {
    // When the display's frame has passed the next retrace too, this frame
    // would never be seen: only the last of the frames it runs is drawn.
    const std::uint64_t next =
        retrace_clock::retrace_start(retrace_clock::retrace_number(clock_ns_) + 1);
    if (next > display_ns_) present(card);
    take_scan_codes(card);
  }
  // A previewed picture ends this show at the stop test that follows.
  if (picture_preview::waiting()) card.deliver_scan_code(escape_make_code);
}

void PageHost::text_mode_set(EmulatedAdapter& /*card*/) {
  page_text_mode();
}

void PageHost::show_started(EmulatedAdapter& card) {
  if (hold_frame_ == 0) {
    hold(card);
  } else if (!unpaced_) {
    present(card);
  }
}

void PageHost::wait_for_restart() {
  page_wait_for_restart();
}

void PageHost::hold(EmulatedAdapter& card) {
  present(card);
  page_hold();
  // From here on the clock goes on from the held moment with the display.
  display_ns_ = clock_ns_;
  unpaced_ = false;
  take_scan_codes(card);
}

void PageHost::present(const EmulatedAdapter& card) {
  const TrueColourFrame::Rows rows = frame_.changes(card);
  frame_.draw(
      card, rows,
      {rgba_.data(), TrueColourFrame::width, TrueColourFrame::width, TrueColourFrame::height});
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the page reads bytes
  page_present(reinterpret_cast<const unsigned char*>(rgba_.data()),
               static_cast<int>(rgba_.size() * sizeof(std::uint32_t)), rows.first, rows.end,
               static_cast<double>(card.retraces_seen()));
}

void PageHost::take_scan_codes(EmulatedAdapter& card) {
  for (int code = page_take_scan_code(); code >= 0; code = page_take_scan_code()) {
    card.deliver_scan_code(static_cast<std::uint8_t>(code));
  }
}

}  // namespace bbsad
