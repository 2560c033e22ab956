/*
 * Reads the file in 64 KiB chunks, appending each to contents, and reports an open or read failure
 * as text with strerror's reason; an empty string means success.
 */
#include "platform/files/whole_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bbsad {

std::string read_whole_file(const std::string& path, std::string& contents) {
  contents.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "cannot read " + path + ": " + std::strerror(errno);
  std::array<char, 65'536> buffer{};
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
    contents.append(buffer.data(), got);
  }
  const bool failed = std::ferror(file) != 0;
  // errno is saved before fclose, which may change it.
  const int error = errno;
  std::fclose(file);
  return failed ? "cannot read " + path + ": " + std::strerror(error) : std::string();
}

}  // namespace bbsad
