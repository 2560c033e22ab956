/*
 * Commits the written file only when fill succeeded and no write failed; otherwise it returns an
 * error before any commit.
 */
#include "platform/files/atomic_file.h"

#include "platform/files/output_file.h"

namespace bbsad {

std::string write_file_atomically(const std::string& path,
                                  const std::function<bool(std::FILE*)>& fill) {
  OutputFile out;
  if (std::string error = out.open(path); !error.empty()) return error;
  const bool filled = fill(out.stream());
  // A write error is reported before fill's result, so the system's reason wins.
  if (std::string error = out.error(); !error.empty()) return error;
  if (!filled) return "cannot write " + path + ": the data could not be made";
  return out.commit();
}

}  // namespace bbsad
