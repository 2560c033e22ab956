#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/emulated/show_session.h"
#include "platform/terminal/screen_encoder.h"

namespace bbsad {

// The longest run the virtual retrace clock can count (about 528 years of
// frames at 60 a second; its nanoseconds stay within 64 bits).
inline constexpr std::uint64_t max_frames = 1'000'000'000'000;

struct HeadlessOptions {
  std::uint64_t frames = 0;
  std::string png_path;          // empty: no PNG
  std::string raw_path;          // empty: no raw dump
  std::string gif_path;          // empty: no animation
  unsigned gif_every = 2;        // one GIF frame for every so many shown frames
  std::uint64_t gif_from = 1;    // the GIF starts at this frame or just after
  std::string video_path;        // empty: no video; .mp4 or .webm
  std::uint64_t video_from = 1;  // the video's first frame
  unsigned video_scale = 1;      // screen pixels become squares this many wide
  std::string ans_path;          // empty: no ANSI screen
  CellSize ans_size;             // the ANSI screen's columns and lines
  std::string ans_title;         // its SAUCE title: the board's name
};

// Runs the show on the software card with a virtual retrace clock: exactly
// options.frames frames, then Esc and shutdown. Prints the SHA-256 of the
// visible screen as it stood after the last frame's retrace wait to out
// (to err when a file goes to standard output); errors go to err. Every
// output file is opened before the first frame, and all take their places
// only when everything succeeded: a failed run leaves none behind.
// Returns the process exit code.
int run_headless(const HeadlessOptions& options, Artwork artwork, std::FILE* out, std::FILE* err);

}  // namespace bbsad
