/*
 * Runs the show through ShowSession on a ScriptedHost and passes each frame to the caller's
 * function through a FrameSink adapter. CallingSink holds only a reference to that function, which
 * stays valid because the sink lives only inside run_show_frames.
 */
#include "show_frames.h"

#include "test_card_host.h"

namespace bbsad::testing {

namespace {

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
  ScriptedHost host;
  const auto session = std::make_unique<ShowSession>(host, artwork);
  CallingSink sink(take);
  session->add_sink(sink);
  session->run(last);
}

}  // namespace bbsad::testing
