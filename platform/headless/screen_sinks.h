#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/emulated/show_session.h"
#include "platform/files/output_file.h"
#include "platform/headless/screen_capture.h"

namespace bbsad {

// Keeps the screen of one frame (for its SHA-256).
class ScreenAtFrame final : public FrameSink {
 public:
  explicit ScreenAtFrame(std::uint64_t frame) : frame_(frame) {}
  bool take(const EmulatedAdapter& card, std::uint64_t frame) override;
  [[nodiscard]] const std::optional<ScreenCapture>& capture() const { return capture_; }

 private:
  std::uint64_t frame_;
  std::optional<ScreenCapture> capture_;
};

// Writes the screen of one frame to a file, as an indexed PNG or as its
// raw colour indices.
class ScreenFileSink final : public FrameSink {
 public:
  enum class Format : unsigned char { png, raw };
  ScreenFileSink(OutputFile& out, Format format, std::uint64_t frame)
      : out_(out), format_(format), frame_(frame) {}
  bool take(const EmulatedAdapter& card, std::uint64_t frame) override;
  std::string finish() override;

 private:
  OutputFile& out_;
  Format format_;
  std::uint64_t frame_;
  bool written_ = false;
  std::string error_;
};

}  // namespace bbsad
