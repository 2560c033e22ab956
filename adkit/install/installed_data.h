#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bbsad {

// The files installed with bbsad (share/bbsad: the DOS program's template,
// the built-in picture), found from where the running program lies, so
// that the same command runs from an install, wherever its prefix, and
// from a build tree:
//   PREFIX/bin/TOOL       ->  PREFIX/share/bbsad/NAME
//   BUILD/tools/X/TOOL    ->  BUILD/share/bbsad/NAME (BUILD holds CMakeCache.txt)
// and, last, the prefix the program was built for.
struct DataFile {
  std::filesystem::path path;
  std::string error;  // empty when found; else names every place looked at
};

// The directories to look in, in order, for a program at program_path.
std::vector<std::filesystem::path> data_directories(const std::filesystem::path& program_path);

// NAME (a file, or a folder such as the site) in the first of those that
// holds it, for the running program.
DataFile find_installed_data(const std::string& name);

}  // namespace bbsad
