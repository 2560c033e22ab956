// How many door sessions one core carries at 60 frames a second: whole
// sessions of the show (start-up, the picture, the first redraw, then ten
// seconds of frames), each frame the fire step, the encoder's bytes for the
// caller's terminal and their telnet escaping, as the door does it for a
// link fast enough to take every frame. Processor time of this thread; the
// kernel's socket writes are not in it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "artwork/picture.h"
#include "bench/thread_time.h"
#include "platform/emulated/show_session.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/telnet_codes.h"

namespace bbsad {
namespace {

constexpr std::uint64_t frames_per_session = 600;

// The door's work at each retrace, on a clock that never waits.
class DoorFrames final : public CardHost {
 public:
  DoorFrames(const EncoderOptions& options, Artwork artwork) : encoder_(options, artwork) {}

  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }
  void show_started(EmulatedAdapter& card) override { send(card); }
  void retrace_began(EmulatedAdapter& card) override { send(card); }

  [[nodiscard]] std::uint64_t bytes() const { return bytes_; }

 private:
  void send(const EmulatedAdapter& card) {
    frame_.clear();
    wire_.clear();
    encoder_.encode_frame(card, frame_);
    telnet::append_data(frame_, wire_);
    bytes_ += wire_.size();
    benchmark::DoNotOptimize(wire_.data());
  }

  ScreenEncoder encoder_;
  std::string frame_;
  std::string wire_;
  std::uint64_t now_ = 0;
  std::uint64_t bytes_ = 0;
};

void door_session(benchmark::State& state) {
  const auto kind = static_cast<TerminalKind>(state.range(0));
  const CellSize size{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  const Artwork artwork{built_in_picture, built_in_colour_table};
  double seconds = 0;
  std::uint64_t bytes = 0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    const double start = thread_seconds();
    DoorFrames door({kind, size, false}, artwork);
    auto session = std::make_unique<ShowSession>(door, artwork);
    session->run(frames_per_session);
    seconds += thread_seconds() - start;
    bytes += door.bytes();
    frames += frames_per_session;
  }
  const double per_frame = seconds / static_cast<double>(frames);
  state.counters["session_frame_us"] = per_frame * 1e6;
  state.counters["sessions_at_60fps"] = 1.0 / (60.0 * per_frame);
  state.counters["wire_bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(door_session)
    ->ArgNames({"kind", "columns", "lines"})
    ->Args({static_cast<int>(TerminalKind::ansi), 80, 25})
    ->Args({static_cast<int>(TerminalKind::ansi), 160, 50})
    ->Args({static_cast<int>(TerminalKind::truecolor), 80, 25})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace bbsad
