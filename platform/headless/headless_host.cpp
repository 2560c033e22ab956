#include "platform/headless/headless_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/emulated/retrace_clock.h"
#include "platform/files/output_file.h"
#include "platform/headless/gif_sink.h"
#include "platform/headless/screen_sinks.h"
#include "platform/headless/video_sink.h"
#include "platform/terminal/ans_file.h"

namespace bbsad {
namespace {

static_assert(retrace_clock::retrace_start(max_frames + 1) >
                  retrace_clock::retrace_start(max_frames),
              "the virtual clock must count the longest run without wrapping");

// Time passes only while the show waits, and then instantly.
class VirtualClock final : public CardHost {
 public:
  std::uint64_t now_ns() override { return now_; }
  void idle_until(std::uint64_t t_ns) override { now_ = t_ns; }

 private:
  std::uint64_t now_ = 0;
};

struct Output {
  const std::string& path;
  const char* option;
};

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && S_ISREG(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Two outputs into one file would leave only one of them.
std::string check_outputs(const std::vector<Output>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (!same_file(outputs[i].path, outputs[j].path)) continue;
      if (outputs[i].path == "-") {
        return std::string(outputs[i].option) + " and " + outputs[j].option +
               " cannot both go to standard output";
      }
      return std::string(outputs[i].option) + " and " + outputs[j].option + " name the same file " +
             outputs[i].path;
    }
  }
  return {};
}

// Whether a file goes to where standard output goes: "-", or a name for
// the same pipe, terminal or file (/dev/stdout, say).
bool goes_to_standard_output(const std::string& path) {
  if (path == "-") return true;
  struct stat file {};
  struct stat standard_output {};
  return stat(path.c_str(), &file) == 0 && fstat(STDOUT_FILENO, &standard_output) == 0 &&
         file.st_dev == standard_output.st_dev && file.st_ino == standard_output.st_ino;
}

// Prints the hash line and makes sure it was written.
std::string print_line(std::FILE* stream, const std::string& line) {
  errno = 0;
  std::fputs(line.c_str(), stream);
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
    return std::string("cannot write the SHA-256 line: ") +
           (errno != 0 ? std::strerror(errno) : "write error");
  }
  return {};
}

}  // namespace

int run_headless(const HeadlessOptions& options, Artwork artwork, std::FILE* out, std::FILE* err) {
  auto complain = [&](const std::string& message, int status) {
    std::fprintf(err, "bbsad: %s\n", message.c_str());
    return status;
  };
  std::vector<Output> outputs;
  if (!options.png_path.empty()) outputs.push_back({options.png_path, "--png"});
  if (!options.raw_path.empty()) outputs.push_back({options.raw_path, "--raw"});
  if (!options.gif_path.empty()) outputs.push_back({options.gif_path, "--gif"});
  if (!options.video_path.empty()) outputs.push_back({options.video_path, "--video"});
  if (!options.ans_path.empty()) outputs.push_back({options.ans_path, "--ans"});
  if (std::string error = check_outputs(outputs); !error.empty()) return complain(error, 2);

  // A reader that goes away is a write error ("Broken pipe") to report and
  // clean up after, not a signal that ends the program halfway.
  std::signal(SIGPIPE, SIG_IGN);

  // Every file is opened before the first frame: a bad name fails at once.
  // They are the same in number and order as `outputs`.
  OutputFile png;
  OutputFile raw;
  OutputFile gif;
  OutputFile video;
  OutputFile ans;
  std::vector<OutputFile*> files;
  if (!options.png_path.empty()) files.push_back(&png);
  if (!options.raw_path.empty()) files.push_back(&raw);
  if (!options.gif_path.empty()) files.push_back(&gif);
  if (!options.video_path.empty()) files.push_back(&video);
  if (!options.ans_path.empty()) files.push_back(&ans);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::string error = files[i]->open(outputs[i].path); !error.empty()) {
      return complain(error, 1);  // the files opened so far go with their destructors
    }
  }

  VirtualClock clock;
  auto session = std::make_unique<ShowSession>(clock, artwork);
  ScreenAtFrame last_screen(options.frames);
  session->add_sink(last_screen);
  std::vector<std::unique_ptr<FrameSink>> sinks;
  if (!options.png_path.empty()) {
    sinks.push_back(
        std::make_unique<ScreenFileSink>(png, ScreenFileSink::Format::png, options.frames));
  }
  if (!options.raw_path.empty()) {
    sinks.push_back(
        std::make_unique<ScreenFileSink>(raw, ScreenFileSink::Format::raw, options.frames));
  }
  if (!options.gif_path.empty()) {
    sinks.push_back(std::make_unique<GifSink>(
        gif, GifFrames{options.frames, options.gif_every, options.gif_from}));
  }
  if (!options.video_path.empty()) {
    VideoFormat format{};
    if (!video_format_for(options.video_path, format)) {
      return complain("--video " + options.video_path + ": not a .mp4 or .webm name", 2);
    }
    sinks.push_back(std::make_unique<VideoSink>(video, format, options.video_scale,
                                                options.video_from, options.frames));
  }
  if (!options.ans_path.empty()) {
    sinks.push_back(std::make_unique<AnsFileSink>(ans, artwork, options.ans_size, options.ans_title,
                                                  options.frames));
  }
  for (const auto& sink : sinks) session->add_sink(*sink);

  if (session->run(options.frames) != ShowEnd::escape) {
    return complain("the emulated card refused mode 101h", 1);
  }
  for (const auto& sink : sinks) {
    if (std::string error = sink->finish(); !error.empty()) return complain(error, 1);
  }
  // The line goes where the screen's files do not.
  const bool to_stdout = std::any_of(outputs.begin(), outputs.end(), [](const Output& output) {
    return goes_to_standard_output(output.path);
  });
  char frame_number[32];
  std::snprintf(frame_number, sizeof frame_number, "%" PRIu64, options.frames);
  const std::string line =
      sha256_hex(last_screen.capture()->indices) + "  frame " + frame_number + "\n";
  if (std::string error = print_line(to_stdout ? err : out, line); !error.empty()) {
    return complain(error, 1);
  }
  // Only now, with everything made, do the files take their places.
  for (OutputFile* file : files) {
    if (std::string error = file->commit(); !error.empty()) return complain(error, 1);
  }
  return 0;
}

}  // namespace bbsad
