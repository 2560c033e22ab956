#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "artwork/colour_table.h"
#include "artwork/picture.h"
#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "platform/emulated/emulated_adapter.h"
#include "show/show_sequence.h"

namespace bbsad {

// What the show puts on the screen besides the fire.
struct Artwork {
  const Picture& picture;
  const ColourTable& colours;
};

// Takes the screen frame by frame: a file being written, an encoder.
class FrameSink {
 public:
  FrameSink() = default;
  FrameSink(const FrameSink&) = delete;
  FrameSink& operator=(const FrameSink&) = delete;
  virtual ~FrameSink() = default;

  // The screen of frame `frame`: 0 right after start-up, k at the k-th
  // retrace (what a monitor shows then). False when the sink has failed;
  // the show then ends at this frame's stop test.
  virtual bool take(const EmulatedAdapter& card, std::uint64_t frame) = 0;
  // After the show: finishes what was taken. Returns an error, or empty.
  virtual std::string finish() { return {}; }
};

// One run of the program on the emulated card, as every host but DOS has
// it: the card, the fire's field and generator (fresh, as in a program just
// loaded), and the artwork. It runs the show and hands each retrace to the
// host (time, display, keys) and then to its sinks.
//
// About 50 KB: make one with std::make_unique, not on a small stack.
class ShowSession final : private CardHost {
 public:
  static constexpr std::uint64_t until_escape = std::numeric_limits<std::uint64_t>::max();

  ShowSession(CardHost& host, Artwork artwork) : host_(host), artwork_(artwork) {}

  void add_sink(FrameSink& sink) { sinks_.push_back(&sink); }

  // The whole show, from the mode set to text mode: until Esc, or for
  // exactly last_frame frames and then as if Esc were held (0: start-up
  // only, no frame).
  ShowEnd run(std::uint64_t last_frame = until_escape);

  // Whether a sink failed and so ended the show early.
  [[nodiscard]] bool sink_failed() const { return sink_failed_; }
  [[nodiscard]] const EmulatedAdapter& card() const { return card_; }

 private:
  std::uint64_t now_ns() override { return host_.now_ns(); }
  void idle_until(std::uint64_t t_ns) override { host_.idle_until(t_ns); }
  bool accept_mode_set() override { return host_.accept_mode_set(); }
  void text_mode_set(EmulatedAdapter& card) override { host_.text_mode_set(card); }
  void retrace_began(EmulatedAdapter& card) override;
  void feed_sinks(std::uint64_t frame);

  CardHost& host_;
  Artwork artwork_;
  EmulatedAdapter card_{*this};
  FireField field_;
  RandomGenerator random_;
  std::vector<FrameSink*> sinks_;
  std::uint64_t last_frame_ = until_escape;
  bool sink_failed_ = false;
};

}  // namespace bbsad
