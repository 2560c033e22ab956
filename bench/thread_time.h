#pragma once

#include <ctime>

namespace bbsad {

// This thread's processor time in seconds: the machine is shared, and a
// session's cost is what it takes of a core.
inline double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace bbsad
