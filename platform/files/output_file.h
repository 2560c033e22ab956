#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace bbsad {

// One file the program writes, decided and opened before any of it is
// made, so a bad name fails early and nothing is half-written:
//  - "-" is standard output;
//  - a device, pipe, terminal or socket (also one reached through a
//    symbolic link) is written straight through, never replaced;
//  - a regular file or a new name gets a temporary file beside it (for a
//    symbolic link: beside the file it leads to) that takes its place only
//    at commit(), so a failure leaves the old file as it was. The
//    temporary file is removed on every error, and by SIGINT, SIGTERM or
//    SIGHUP.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // Returns an error naming the path and the system's reason, or empty.
  std::string open(const std::string& path);

  // Where to write the bytes. Write errors are kept with their reason.
  [[nodiscard]] std::FILE* stream() const { return stream_; }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] bool is_standard_output() const { return path_ == "-"; }
  // The first write error so far as "cannot write PATH: reason", or empty.
  [[nodiscard]] std::string error() const;

  // Flushes the bytes out; a temporary file is synced and renamed over the
  // target. Returns an error, or empty.
  std::string commit();
  // Gives the file up: a temporary file is removed, the target left as it
  // was. Bytes already sent to a device or pipe cannot be taken back.
  void discard();

 private:
  enum class Kind : unsigned char { none, standard_output, straight_through, replacing };
  static ssize_t write_cookie(void* cookie, const char* data, std::size_t size);
  [[nodiscard]] std::string failure(int error) const;
  void close_stream();

  Kind kind_ = Kind::none;
  std::string path_;
  std::string target_;     // where a temporary file goes at commit
  std::string temporary_;  // its name while it is being written
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  int write_errno_ = 0;
};

}  // namespace bbsad
