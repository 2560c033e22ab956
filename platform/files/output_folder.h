#pragma once

#include <string>

namespace bbsad {

// A folder the program writes, whole or not at all, as OutputFile writes a
// regular file: it is made under a temporary name beside the target
// (.NAME.XXXXXX) and renamed into place only at commit(); until then an
// error, the destructor, SIGINT, SIGTERM or SIGHUP removes it with all it
// holds. The target must not exist, or be an empty folder: a folder with
// anything in it is never replaced, so nothing of the user's is lost.
class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder() { discard(); }

  // Returns an error naming the path and the reason, or empty.
  std::string open(const std::string& path);

  // Where to write the folder's files meanwhile.
  [[nodiscard]] const std::string& temporary() const { return temporary_; }
  [[nodiscard]] const std::string& path() const { return target_; }

  // Moves the folder into place. Returns an error, or empty.
  std::string commit();
  // Removes the temporary folder and what it holds.
  void discard();

 private:
  std::string target_;
  std::string temporary_;
};

}  // namespace bbsad
