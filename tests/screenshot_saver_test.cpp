#include "platform/desktop/screenshot_saver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace bbsad {
namespace {

using namespace std::chrono_literals;

// A save that cannot finish until the test lets it: were saving done on
// the caller's thread, the first save() would sit here and the test would
// find it never returned in time.
struct HeldSaves {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::vector<std::uint8_t> saved;  // the first index of each capture saved
  bool ran_out_of_patience = false;

  void save(const ScreenCapture& capture) {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, 5s, [this] { return released; })) ran_out_of_patience = true;
    saved.push_back(capture.indices.front());
  }
};

ScreenCapture numbered(std::uint8_t number) {
  ScreenCapture capture;
  capture.indices.assign(EmulatedAdapter::visible_size, number);
  return capture;
}

TEST(ScreenshotSaver, AsksReturnAtOnceWhileSavingWaitsAndAllAreSavedInOrder) {
  HeldSaves held;
  {
    ScreenshotSaver saver([&](const ScreenCapture& capture) { held.save(capture); });
    for (std::uint8_t i = 0; i < 30; ++i) saver.save(numbered(i));
    {
      const std::lock_guard lock(held.mutex);
      EXPECT_TRUE(held.saved.empty());  // nothing could be saved yet: all 30 asks returned
      held.released = true;
    }
    held.changed.notify_all();
  }  // the saver finishes what was asked before it goes
  EXPECT_FALSE(held.ran_out_of_patience);
  ASSERT_EQ(held.saved.size(), 30U);
  for (std::uint8_t i = 0; i < 30; ++i) EXPECT_EQ(held.saved[i], i);
}

}  // namespace
}  // namespace bbsad
