#include "platform/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/files/removal_on_signal.h"

namespace bbsad {
namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a chain of symbolic links ends at (which need not exist yet):
// that is the file to replace, in its own folder.
std::string link_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return path;
    link.resize(static_cast<std::size_t>(length));
    if (link.front() != '/') link.insert(0, folder_of(path) + "/");
    path = std::move(link);
  }
  return path;
}

}  // namespace

std::string OutputFile::failure(int error) const {
  return "cannot write " + (is_standard_output() ? std::string("standard output") : path_) + ": " +
         std::strerror(error);
}

std::string OutputFile::error() const {
  return write_errno_ != 0 ? failure(write_errno_) : std::string();
}

ssize_t OutputFile::write_cookie(void* cookie, const char* data, std::size_t size) {
  auto* file = static_cast<OutputFile*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(file->fd_, data + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (file->write_errno_ == 0) file->write_errno_ = written < 0 ? errno : EIO;
      return -1;
    }
    done += static_cast<std::size_t>(written);
  }
  return static_cast<ssize_t>(size);
}

std::string OutputFile::open(const std::string& path) {
  discard();
  path_ = path;
  write_errno_ = 0;
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (path == "-") {
    kind_ = Kind::standard_output;
    fd_ = STDOUT_FILENO;
  } else if (exists && !S_ISREG(status.st_mode)) {
    // Replacing a device or a pipe would break it (as root, /dev/null
    // would become a file); writing to it is what the user asked for.
    if (S_ISDIR(status.st_mode)) return failure(EISDIR);
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return failure(errno);
    kind_ = Kind::straight_through;
  } else {
    target_ = link_target(path);
    // A short name, so that a target name of up to 255 bytes still leaves
    // room for it.
    std::string pattern = folder_of(target_) + "/.bbsad-XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return failure(errno);
    temporary_ = pattern;
    remove_on_signal(temporary_.c_str());
    kind_ = Kind::replacing;
    // mkstemp makes the file private: give it the old file's permissions,
    // or a new file's usual ones.
    mode_t mode = status.st_mode & 07777;
    if (!exists) {
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    fchmod(fd_, mode);
  }
  stream_ = fopencookie(this, "w", {nullptr, &write_cookie, nullptr, nullptr});
  if (stream_ == nullptr) {
    const int error = errno;
    discard();
    return failure(error);
  }
  return {};
}

void OutputFile::close_stream() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0 && kind_ != Kind::standard_output) ::close(fd_);
  fd_ = -1;
}

std::string OutputFile::commit() {
  if (kind_ == Kind::none) return failure(EBADF);
  std::fflush(stream_);
  if (write_errno_ != 0) {
    std::string message = error();
    discard();
    return message;
  }
  std::fclose(stream_);
  stream_ = nullptr;
  int error = 0;
  if (kind_ == Kind::replacing) {
    if (fsync(fd_) != 0) error = errno;
  }
  if (kind_ != Kind::standard_output && ::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && kind_ == Kind::replacing &&
      std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    discard();
    return failure(error);
  }
  if (kind_ == Kind::replacing) keep_on_signal(temporary_.c_str());
  temporary_.clear();
  kind_ = Kind::none;
  return {};
}

void OutputFile::discard() {
  close_stream();
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    keep_on_signal(temporary_.c_str());
    temporary_.clear();
  }
  kind_ = Kind::none;
}

}  // namespace bbsad
