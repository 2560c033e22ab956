// The per-frame work: the fire step, one whole frame on the software card
// including the conversion to RGB a window would show, and the floor that an
// in-place smoothing cannot beat naively: a serial (p + prev) >> 3 chain
// over as many bytes as the field shows.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "fire/fire_field.h"
#include "platform/emulated/emulated_adapter.h"
#include "show/show_sequence.h"

namespace bbsad {
namespace {

void warm_up(FireField& field, RandomGenerator& random) {
  for (int i = 0; i < 600; ++i) field.advance(random);
}

void fire_advance(benchmark::State& state) {
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  warm_up(*field, random);
  for (auto _ : state) {
    field->advance(random);
    benchmark::DoNotOptimize(field->data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FireField::shown_size));
}
BENCHMARK(fire_advance);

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

class BenchHost final : public CardHost {
 public:
  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }
  void retrace_began(EmulatedAdapter& card) override { card.render_rgb(rgb.data()); }
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(EmulatedAdapter::visible_size * 3);

 private:
  std::uint64_t now_ = 0;
};

void whole_frame_on_the_emulated_card(benchmark::State& state) {
  BenchHost host;
  EmulatedAdapter card(host);
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  start_show(card, built_in_picture);
  warm_up(*field, random);
  for (auto _ : state) {
    show_frame(card, *field, random);
    benchmark::DoNotOptimize(host.rgb.data());
  }
}
BENCHMARK(whole_frame_on_the_emulated_card);

}  // namespace
}  // namespace bbsad
