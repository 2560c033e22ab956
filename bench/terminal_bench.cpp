// What the terminal kinds cost a door session: for each kind at 80x25 and 160x50, one
// frame of the show (the fire step and its copy into bank 4) and the encoder's bytes
// for it, over frames 301 to 900 after a redraw at frame 300. Reports bytes a frame,
// the encoder's time a frame, and how many sessions one core carries at 60 frames a
// second (fire step and encode), all in processor time. Also libsixel on the same fire band, with
// the palette as it is and no dithering, against our own sixel encoder.
#include <benchmark/benchmark.h>
#include <sixel.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/emulated/emulated_adapter.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/sixel_encoder.h"
#include "show/show_sequence.h"

namespace bbsad {
namespace {

constexpr int first_frame = 300;
constexpr int last_frame = 900;

// This thread's processor time: the machine is shared, and a session's cost is
// what it takes of a core.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

class InstantHost final : public CardHost {
 public:
  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }

 private:
  std::uint64_t now_ = 0;
};

// A show at frame 300, with the card, the field and the generator to go on with.
struct Show {
  InstantHost host;
  EmulatedAdapter card{host};
  std::unique_ptr<FireField> field = std::make_unique<FireField>();
  RandomGenerator random;
  Show() {
    start_show(card, built_in_picture, built_in_colour_table);
    for (int frame = 0; frame < first_frame; ++frame) show_frame(card, *field, random);
  }
};

void encode_kind(benchmark::State& state) {
  const auto kind = static_cast<TerminalKind>(state.range(0));
  const CellSize size{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  const Artwork artwork{built_in_picture, built_in_colour_table};
  double encode_seconds = 0;
  double frame_seconds = 0;
  std::size_t bytes = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Show show;
    ScreenEncoder encoder({kind, size, false}, artwork);
    std::string out;
    encoder.encode_frame(show.card, out);  // the redraw at frame 300
    state.ResumeTiming();
    for (int frame = first_frame + 1; frame <= last_frame; ++frame) {
      const double start = thread_seconds();
      show_frame(show.card, *show.field, show.random);
      const double stepped = thread_seconds();
      out.clear();
      encoder.encode_frame(show.card, out);
      const double encoded = thread_seconds();
      encode_seconds += encoded - stepped;
      frame_seconds += encoded - start;
      bytes += out.size();
      benchmark::DoNotOptimize(out.data());
    }
    frames += last_frame - first_frame;
  }
  const auto per_frame = [frames](double total) { return total / static_cast<double>(frames); };
  state.counters["bytes_per_frame"] = per_frame(static_cast<double>(bytes));
  state.counters["encode_us"] = per_frame(encode_seconds) * 1e6;
  state.counters["frame_us"] = per_frame(frame_seconds) * 1e6;
  state.counters["sessions_at_60fps"] = 1.0 / (60.0 * per_frame(frame_seconds));
}
BENCHMARK(encode_kind)
    ->ArgNames({"kind", "columns", "lines"})
    ->ArgsProduct({{static_cast<int>(TerminalKind::ansi), static_cast<int>(TerminalKind::colour256),
                    static_cast<int>(TerminalKind::truecolor),
                    static_cast<int>(TerminalKind::sixel)},
                   {80},
                   {25}})
    ->ArgsProduct({{static_cast<int>(TerminalKind::ansi), static_cast<int>(TerminalKind::colour256),
                    static_cast<int>(TerminalKind::truecolor)},
                   {160},
                   {50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The fire band (rows 408 to 479) of frame 300 as sixels: ours, then libsixel's.
void sixel_band_ours(benchmark::State& state) {
  Show show;
  SixelEncoder encoder;
  std::string out;
  encoder.write_screen(show.card, out);
  for (auto _ : state) {
    // A new frame each time, so that the band always changed.
    state.PauseTiming();
    show_frame(show.card, *show.field, show.random);
    out.clear();
    state.ResumeTiming();
    encoder.write_band(show.card, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(sixel_band_ours)->Unit(benchmark::kMicrosecond);

int append_sixel(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return 0;
}

void sixel_band_libsixel(benchmark::State& state) {
  Show show;
  const auto rgb = show.card.palette_rgb();
  std::vector<unsigned char> palette(rgb.begin(), rgb.end());
  const std::uint8_t* screen = show.card.memory();
  std::vector<unsigned char> band(screen + std::size_t{408} * 640, screen + std::size_t{480} * 640);
  std::string out;
  sixel_dither_t* dither = nullptr;
  sixel_output_t* output = nullptr;
  if (SIXEL_FAILED(sixel_dither_new(&dither, 256, nullptr)) ||
      SIXEL_FAILED(sixel_output_new(&output, append_sixel, &out, nullptr))) {
    state.SkipWithError("libsixel would not start");
    return;
  }
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
  for (auto _ : state) {
    out.clear();
    sixel_encode(band.data(), 640, 72, 8, dither, output);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  sixel_output_unref(output);
  sixel_dither_unref(dither);
}
BENCHMARK(sixel_band_libsixel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bbsad
