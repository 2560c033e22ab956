#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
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

// The capture as an 8-bit indexed PNG with the DAC's colours, or as its
// bare indices, into a stream. False when it could not be written.
bool encode_indexed_png(std::FILE* stream, const ScreenCapture& capture);
bool encode_raw(std::FILE* stream, const ScreenCapture& capture);

// The PNG written as write_file_atomically writes (whole or not at all).
// Returns an error naming the path and the reason, or empty.
std::string write_indexed_png(const std::string& path, const ScreenCapture& capture);

}  // namespace bbsad
