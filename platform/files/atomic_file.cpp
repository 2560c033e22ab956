#include "platform/files/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bbsad {

std::string write_file_atomically(const std::string& path,
                                  const std::function<bool(std::FILE*)>& fill) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  std::FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    unlink(name.data());
    return "cannot write " + path + ": " + std::strerror(error);
  }
  const bool filled = fill(stream);
  const bool flushed = std::fflush(stream) == 0 && fsync(fd) == 0;
  const int error = errno;
  const bool closed = std::fclose(stream) == 0;
  if (!filled || !flushed || !closed) {
    unlink(name.data());
    return "cannot write " + path + ": " + (filled ? std::strerror(error) : "write failed");
  }
  // mkstemp makes the file private; give it the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(name.data(), 0666 & ~mask);
  if (std::rename(name.data(), path.c_str()) != 0) {
    const int rename_error = errno;
    unlink(name.data());
    return "cannot write " + path + ": " + std::strerror(rename_error);
  }
  return {};
}

}  // namespace bbsad
