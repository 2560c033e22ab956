/*
 * Reads SOURCE_DATE_EPOCH as a whole number of seconds.
 */
#include "platform/files/source_date.h"

#include <cerrno>
#include <cstdlib>

namespace bbsad {

std::optional<std::time_t> source_date_epoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  // Refuses a leading sign or space, which strtoll would accept.
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(text, &end, 10);
  // Trailing text and overflow both count as unset.
  if (errno != 0 || *end != '\0') return std::nullopt;
  return static_cast<std::time_t>(seconds);
}

}  // namespace bbsad
