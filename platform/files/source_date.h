#pragma once

#include <ctime>
#include <optional>

namespace bbsad {

// SOURCE_DATE_EPOCH, where it is set to a number of seconds: the one date
// that a reproducible build gives every file it writes, in place of the
// clock's. Nothing where it is unset or not a number.
std::optional<std::time_t> source_date_epoch();

}  // namespace bbsad
