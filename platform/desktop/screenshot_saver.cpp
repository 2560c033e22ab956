/*
 * Works as a queue between the show and one worker thread. save() appends a capture under the
 * mutex and wakes the worker. The worker takes captures in order and calls the save function with
 * the lock released, so a slow save never blocks a new request.
 */
#include "platform/desktop/screenshot_saver.h"

#include <cstdio>
#include <string>
#include <utility>

namespace bbsad {

ScreenshotSaver::ScreenshotSaver(Save save) : save_(std::move(save)), worker_([this] { work(); }) {}

ScreenshotSaver::~ScreenshotSaver() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void ScreenshotSaver::save(ScreenCapture capture) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(capture));
  }
  wake_.notify_one();
}

void ScreenshotSaver::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    // The queue is drained before stopping takes effect, so every capture queued before the
    // destructor runs is saved before its join returns.
    if (waiting_.empty()) return;  // stopping, with nothing left to save
    const ScreenCapture capture = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    save_(capture);
    lock.lock();
  }
}

void ScreenshotSaver::save_numbered_png(const ScreenCapture& capture) {
  // The first name that cannot be opened for reading is used: with bbsad-0001.png and
  // bbsad-0002.png present, the capture goes to bbsad-0003.png.
  for (int number = 1; number <= 9999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "bbsad-%04d.png", number);
    if (std::FILE* existing = std::fopen(name, "rb")) {
      std::fclose(existing);
      continue;
    }
    const std::string error = write_indexed_png(name, capture);
    if (error.empty()) {
      std::fprintf(stderr, "bbsad: screenshot saved to %s\n", name);
    } else {
      std::fprintf(stderr, "bbsad: %s\n", error.c_str());
    }
    return;
  }
  std::fprintf(stderr, "bbsad: no screenshot saved: bbsad-0001.png to bbsad-9999.png all exist\n");
}

}  // namespace bbsad
