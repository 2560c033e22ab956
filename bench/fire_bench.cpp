// The per-frame work: the fire step on every smoothing path, one whole
// frame on the software card including the conversion to 32-bit colour that
// the window shows, and the floor that an in-place smoothing cannot beat
// naively: a serial (p + prev) >> 3 chain over as many bytes as the field shows.
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <vector>

#include "fire/fire_field.h"
#include "platform/emulated/emulated_adapter.h"
#include "platform/emulated/true_colour_frame.h"
#include "show/show_sequence.h"

namespace bbsad {
namespace {

void warm_up(FireField& field, RandomGenerator& random) {
  for (int i = 0; i < 600; ++i) field.advance(random);
}

// The fire step with the path the show picks, then with each path in turn.
void run_fire_advance(benchmark::State& state, SmoothingPath path) {
  if (!smoothing_path_available(path)) {
    state.SkipWithError("this processor cannot run that path");
    return;
  }
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  warm_up(*field, random);
  for (auto _ : state) {
    field->advance(random, path);
    benchmark::DoNotOptimize(field->data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FireField::shown_size));
  state.SetLabel(smoothing_path_name(path));
}

void fire_advance(benchmark::State& state) {
  run_fire_advance(state, fastest_smoothing_path());
}
BENCHMARK(fire_advance);

void fire_advance_on_path(benchmark::State& state) {
  run_fire_advance(state, static_cast<SmoothingPath>(state.range(0)));
}
BENCHMARK(fire_advance_on_path)->DenseRange(0, std::size(all_smoothing_paths) - 1);

void serial_chain_floor(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(FireField::shown_size);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  for (auto _ : state) {
    unsigned previous = 0;
    for (std::uint8_t& byte : bytes) {
      previous = (byte + previous) >> 3;
      byte = static_cast<std::uint8_t>(previous);
    }
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FireField::shown_size));
}
BENCHMARK(serial_chain_floor);

// A monitor that shows the frame in 32-bit colour, as the desktop window
// does at its smallest size.
class BenchHost final : public CardHost {
 public:
  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }
  void retrace_began(EmulatedAdapter& card) override {
    const TrueColourFrame::Rows rows = frame.changes(card);
    frame.draw(
        card, rows,
        {pixels.data(), TrueColourFrame::width, TrueColourFrame::width, TrueColourFrame::height});
    rows_drawn += static_cast<std::size_t>(rows.count());
  }

  TrueColourFrame frame{argb8888};
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(EmulatedAdapter::visible_size);
  std::size_t rows_drawn = 0;

 private:
  std::uint64_t now_ = 0;
};

// One displayed frame of the desktop host without SDL: the fire step, the
// copy into bank 4, the retrace wait and the colour conversion of what changed.
void whole_frame_on_the_emulated_card(benchmark::State& state) {
  BenchHost host;
  EmulatedAdapter card(host);
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  start_show(card, built_in_picture, built_in_colour_table);
  warm_up(*field, random);
  host.retrace_began(card);
  host.rows_drawn = 0;
  for (auto _ : state) {
    show_frame(card, *field, random);
    benchmark::DoNotOptimize(host.pixels.data());
  }
  state.counters["rows_per_frame"] = benchmark::Counter(static_cast<double>(host.rows_drawn) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(whole_frame_on_the_emulated_card);

}  // namespace
}  // namespace bbsad
