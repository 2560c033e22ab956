#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace bbsad {

// Writes a file through fill(stream) into a temporary sibling and renames it
// over path only when every byte is out, so a failure leaves no partial file
// and an existing file untouched. Returns an error text, or empty.
std::string write_file_atomically(const std::string& path,
                                  const std::function<bool(std::FILE*)>& fill);

}  // namespace bbsad
