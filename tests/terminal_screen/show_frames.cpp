#include "show_frames.h"

namespace bbsad::testing {

namespace {

class VirtualClock final : public CardHost {
 public:
  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }

 private:
  std::uint64_t now_ = 0;
};

class CallingSink final : public FrameSink {
 public:
  explicit CallingSink(const std::function<void(const EmulatedAdapter&, std::uint64_t)>& take)
      : take_(take) {}
  bool take(const EmulatedAdapter& card, std::uint64_t frame) override {
    take_(card, frame);
    return true;
  }

 private:
  const std::function<void(const EmulatedAdapter&, std::uint64_t)>& take_;
};

}  // namespace

void run_show_frames(std::uint64_t last,
                     const std::function<void(const EmulatedAdapter&, std::uint64_t)>& take,
                     Artwork artwork) {
  VirtualClock clock;
  const auto session = std::make_unique<ShowSession>(clock, artwork);
  CallingSink sink(take);
  session->add_sink(sink);
  session->run(last);
}

}  // namespace bbsad::testing
