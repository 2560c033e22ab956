#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/emulated/emulated_adapter.h"

namespace bbsad {

// The visible screen at one moment: 307,200 colour indices, row after row,
// and the DAC's colours in 8-bit RGB.
struct ScreenCapture {
  std::vector<std::uint8_t> indices;
  std::array<std::uint8_t, EmulatedAdapter::dac_size> palette{};

  static ScreenCapture of(const EmulatedAdapter& card);
};

// SHA-256 of the indices, as lower-case hex (what sha256sum prints).
std::string sha256_hex(const std::vector<std::uint8_t>& bytes);

// Each writes the whole file or nothing: the bytes go to a temporary file
// beside the target, which replaces the target only once complete. On
// failure the returned text says what went wrong; empty means success.
std::string write_raw(const std::string& path, const ScreenCapture& capture);
std::string write_indexed_png(const std::string& path, const ScreenCapture& capture);

}  // namespace bbsad
