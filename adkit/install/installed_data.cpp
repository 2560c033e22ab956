/*
 * Lists, in order, the folders where bbsad's data may lie for a given program path, and returns
 * the first that holds a name, or an error naming every path tried.
 */
#include "adkit/install/installed_data.h"

namespace bbsad {
namespace fs = std::filesystem;

std::vector<fs::path> data_directories(const fs::path& program_path) {
  std::vector<fs::path> directories;
  const fs::path beside = program_path.parent_path();
  // Normalised, so a path such as bin/../share becomes share in the candidate and in the error
  // message.
  directories.push_back((beside / BBSAD_DATA_FROM_BINDIR).lexically_normal());
  // In a build tree the build lays the data out as an install would, under
  // the tree's top, which CMake marks with its cache.
  std::error_code error;
  // Walks up from the program's folder and stops at the first one holding CMakeCache.txt.
  for (fs::path folder = beside; !folder.empty(); folder = folder.parent_path()) {
    if (fs::is_regular_file(folder / "CMakeCache.txt", error)) {
      directories.push_back(folder / BBSAD_DATA_IN_BUILD_TREE);
      break;
    }
    // At the root parent_path returns the folder itself, so without this check the loop would
    // never end.
    if (folder == folder.parent_path()) break;
  }
  directories.emplace_back(BBSAD_DATA_INSTALLED);
  return directories;
}

DataFile find_installed_data(const std::string& name) {
  DataFile found;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  std::vector<fs::path> directories;
  // Without /proc/self/exe's target only the prefix the program was built for is tried.
  if (error) {
    directories.emplace_back(BBSAD_DATA_INSTALLED);
  } else {
    directories = data_directories(self);
  }
  std::string looked;
  for (const fs::path& directory : directories) {
    const fs::path candidate = directory / name;
    // exists also accepts a folder, so a name such as the site folder is found too.
    if (fs::exists(candidate, error)) {
      found.path = candidate;
      return found;
    }
    looked += (looked.empty() ? "" : ", ") + candidate.string();
  }
  found.error = "cannot find " + name + " installed with bbsad (looked for " + looked + ")";
  return found;
}

}  // namespace bbsad
