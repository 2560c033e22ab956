#include "platform/web/page_host.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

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
EM_ASYNC_JS(void, page_wait_for_restart, (), { await Module.page.restartRequested(); });
// clang-format on

namespace bbsad {
namespace {

constexpr std::uint64_t ns_per_ms = 1'000'000;

// The page's monotonic clock (performance.now) in nanoseconds.
std::int64_t page_time_ns() {
  return static_cast<std::int64_t>(emscripten_get_now() * static_cast<double>(ns_per_ms));
}

}  // namespace

PageHost::PageHost()
    : hold_frame_(page_hold_frame()), unpaced_(hold_frame_ >= 0), offset_ns_(-page_time_ns()) {
  page_begin_show();
}

std::uint64_t PageHost::now_ns() {
  if (unpaced_) return virtual_ns_;
  const std::int64_t now = page_time_ns() + offset_ns_;
  return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

void PageHost::idle_until(std::uint64_t t_ns) {
  if (unpaced_) {
    virtual_ns_ = t_ns;
    return;
  }
  // A timer may wake a little early; sleep again for the rest.
  for (std::uint64_t now = now_ns(); now < t_ns; now = now_ns()) {
    emscripten_sleep(static_cast<unsigned>((t_ns - now + ns_per_ms - 1) / ns_per_ms));
  }
}

void PageHost::retrace_began(EmulatedAdapter& card) {
  if (unpaced_) {
    // Nothing is shown on the way to the held frame; nothing could be seen.
    if (card.retraces_seen() == static_cast<std::uint64_t>(hold_frame_)) hold(card);
    return;
  }
  present(card);
  take_scan_codes(card);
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
  // From here on the clock is the page's, going on from the held moment.
  offset_ns_ = static_cast<std::int64_t>(virtual_ns_) - page_time_ns();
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
