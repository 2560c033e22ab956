#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/headless/screen_capture.h"

namespace bbsad {

// Saves screenshots on a thread of its own, one after another, so that
// encoding and syncing a PNG never holds up a frame of the show. Whatever
// was asked for is saved before the saver goes away.
class ScreenshotSaver {
 public:
  using Save = std::function<void(const ScreenCapture&)>;

  // save: what saving one capture means (by default, the next free
  // bbsad-NNNN.png in the current directory).
  explicit ScreenshotSaver(Save save = save_numbered_png);
  ScreenshotSaver(const ScreenshotSaver&) = delete;
  ScreenshotSaver& operator=(const ScreenshotSaver&) = delete;
  ~ScreenshotSaver();

  // Queues the capture and returns at once.
  void save(ScreenCapture capture);

  // Saves as bbsad-0001.png, bbsad-0002.png, ... in the current directory,
  // never over an existing file, and says so on stderr.
  static void save_numbered_png(const ScreenCapture& capture);

 private:
  void work();

  Save save_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ScreenCapture> waiting_;
  bool stopping_ = false;
  std::thread worker_;  // last: starts once everything above is ready
};

}  // namespace bbsad
