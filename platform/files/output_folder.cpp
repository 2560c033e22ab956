/*
 * Builds an output folder under a hidden temporary name beside the target and renames it into
 * place at commit. open checks that the target is absent or an empty folder, makes the temporary
 * folder with mkdtemp and registers it for removal on a signal. commit widens its permissions and
 * renames it; discard removes it and drops the registration. open discards any earlier temporary
 * folder first, so one object holds at most one at a time.
 */
#include "platform/files/output_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files/removal_on_signal.h"

namespace bbsad {
namespace {

namespace fs = std::filesystem;

std::string reason(int error) {
  return std::strerror(error);
}

}  // namespace

std::string OutputFolder::open(const std::string& path) {
  discard();
  if (path.empty()) return "no folder named to write";
  target_ = path;
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode))
      return "cannot write the folder " + path + ": it exists and is not a folder";
    std::error_code error;
    // A folder whose contents cannot be listed counts as not empty, so it is refused rather than
    // replaced.
    if (!fs::is_empty(path, error) || error) {
      return "cannot write the folder " + path +
             ": it already exists and is not empty (remove it, or name a new folder)";
    }
  } else if (errno != ENOENT) {
    return "cannot write the folder " + path + ": " + reason(errno);
  }
  // "site/" is the folder site.
  fs::path target = fs::path(path).lexically_normal();
  // lexically_normal keeps a trailing slash as an empty filename, so the parent step is what turns
  // "site/" into "site".
  if (!target.has_filename()) target = target.parent_path();
  const fs::path parent =
      fs::absolute(target.has_parent_path() ? target.parent_path() : fs::path("."));
  std::string hidden = ".";
  hidden.append(target.filename().string()).append(".XXXXXX");
  const std::string name = (parent / hidden).string();
  // For a/site this makes the pattern ABSOLUTE/a/.site.XXXXXX; mkdtemp replaces the Xs in place,
  // so it needs a writable, NUL-terminated copy.
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  if (mkdtemp(pattern.data()) == nullptr) {
    return "cannot write the folder " + path + ": " + reason(errno);
  }
  temporary_ = pattern.data();
  remove_tree_on_signal(temporary_.c_str());
  return {};
}

std::string OutputFolder::commit() {
  if (temporary_.empty()) return "cannot write the folder " + target_ + ": it was not opened";
  // The temporary folder is private (mkdtemp); the finished one is as any
  // folder the user makes.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put straight back; with 022 the folder ends
  // as 0755.
  umask(mask);
  chmod(temporary_.c_str(), 0777 & ~mask);
  // rename replaces the target only when it is absent or an empty folder, so a target filled since
  // open makes it fail.
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    discard();
    return "cannot write the folder " + target_ + ": " + reason(error);
  }
  // The temporary name no longer exists, so the handler must forget it rather than remove it.
  keep_tree_on_signal(temporary_.c_str());
  temporary_.clear();
  return {};
}

void OutputFolder::discard() {
  if (temporary_.empty()) return;
  std::error_code error;
  fs::remove_all(temporary_, error);
  keep_tree_on_signal(temporary_.c_str());
  temporary_.clear();
}

}  // namespace bbsad
