#pragma once

#include <string>

namespace bbsad {

// Reads a whole file into contents. Returns an error naming the path and
// the system's reason, or empty.
std::string read_whole_file(const std::string& path, std::string& contents);

}  // namespace bbsad
