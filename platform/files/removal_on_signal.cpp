#include "platform/files/removal_on_signal.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

namespace bbsad {
namespace {

constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};

// Fixed storage: the handler may only read it and call unlink.
struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};
std::array<Slot, 16> slots;

extern "C" void remove_and_resignal(int signal_number) {
  for (Slot& slot : slots) {
    if (slot.used != 0) unlink(slot.path);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// One thread at a time changes the list (the window saves screenshots on
// a thread of its own).
std::mutex changing;

// Changes to the list happen with the signals held back, so the handler
// never sees a half-written name.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : signals) sigaddset(&set, signal_number);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_{};
};

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal_number : signals) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    if (action.sa_handler != SIG_DFL) continue;
    action.sa_handler = remove_and_resignal;
    sigemptyset(&action.sa_mask);
    for (const int other : signals) sigaddset(&action.sa_mask, other);
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void remove_on_signal(const char* path) {
  const std::lock_guard lock(changing);
  const SignalsHeld held;
  install_once();
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return;
  for (Slot& slot : slots) {
    if (slot.used == 0) {
      std::memcpy(slot.path, path, length + 1);
      slot.used = 1;
      return;
    }
  }
}

void keep_on_signal(const char* path) {
  const std::lock_guard lock(changing);
  const SignalsHeld held;
  for (Slot& slot : slots) {
    if (slot.used != 0 && std::strcmp(slot.path, path) == 0) {
      slot.used = 0;
      return;
    }
  }
}

}  // namespace bbsad
