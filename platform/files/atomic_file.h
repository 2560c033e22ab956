#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace bbsad {

// Writes a file through fill(stream) as OutputFile does: a regular file
// (or a new one) whole or not at all, through a temporary file beside it;
// a device or pipe straight through; "-" to standard output. Returns an
// error naming the path and the reason, or empty.
std::string write_file_atomically(const std::string& path,
                                  const std::function<bool(std::FILE*)>& fill);

}  // namespace bbsad
