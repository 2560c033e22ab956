#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/emulated_adapter.h"
#include "platform/emulated/true_colour_frame.h"

namespace bbsad {

// The software card's monitor and keyboard in a web page (page.js, which
// hands the page's side to the module as Module.page).
//
// The card's clock follows the display: each of the page's animation
// frames moves it on by the time since the last (a few retraces at most
// after a stall, such as a hidden tab), and the retrace wait sleeps until
// the frame that passes the retrace. So every animation frame runs the
// frames the card's 60 Hz retrace has passed, one at 60 Hz and one every
// other frame at 120 Hz, and draws the last of them, and the browser has
// its turn to draw and to take key events in between.
// Keys reach the card's data port at each retrace, as the desktop window's do.
//
// The page may ask to hold at frame N (index.html?frames=N, for tests): the
// show then runs unpaced on a virtual clock up to that frame's retrace,
// shows it, and waits there for a key or a click before going on in real
// time. Frame 0 is the screen right after start-up.
class PageHost final : public CardHost {
 public:
  PageHost();

  std::uint64_t now_ns() override;
  void idle_until(std::uint64_t t_ns) override;
  void retrace_began(EmulatedAdapter& card) override;
  void text_mode_set(EmulatedAdapter& card) override;
  // The screen shows the first time, and a hold at frame 0 waits here.
  void show_started(EmulatedAdapter& card) override;

  // After the show: waits for the click or key that starts it again.
  static void wait_for_restart();

 private:
  void hold(EmulatedAdapter& card);
  void present(const EmulatedAdapter& card);
  static void take_scan_codes(EmulatedAdapter& card);

  std::int64_t hold_frame_;  // -1: no hold
  bool unpaced_;
  std::uint64_t clock_ns_ = 0;    // the card's time; moves only while the card waits
  std::uint64_t display_ns_ = 0;  // the display's last animation frame on the card's clock
  // The canvas's pixels; only the rows that changed are converted and
  // painted (after start-up, the fire's).
  TrueColourFrame frame_{rgba_bytes};
  std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(EmulatedAdapter::visible_size);
};

}  // namespace bbsad
