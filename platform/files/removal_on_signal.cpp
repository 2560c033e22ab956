#include "platform/files/removal_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <span>

namespace bbsad {
namespace {

constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};

// Fixed storage: the handler may only read it and call unlink.
struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};
std::array<Slot, 16> slots;
std::array<Slot, 4> tree_slots;

// Removes a folder and all it holds with system calls alone, as a signal
// handler may (no memory is taken, no lock). Entries removed while the
// folder is read may move the reading on, so it reads again until a pass
// finds nothing left; a tree deeper than the program makes is left.
constexpr int deepest_tree = 16;
void remove_tree(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || depth > deepest_tree) return;
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  alignas(dirent64) char entries[4096];
  for (bool removed = true; removed;) {
    removed = false;
    lseek(folder, 0, SEEK_SET);
    for (ssize_t size; (size = getdents64(folder, entries, sizeof entries)) > 0;) {
      for (ssize_t at = 0; at < size;) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the kernel's records
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        const char* child = static_cast<const char*>(entry->d_name);
        if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0) continue;
        remove_tree(folder, child, depth + 1);
        removed = true;
      }
    }
  }
  close(folder);
  unlinkat(parent, name, AT_REMOVEDIR);
}

extern "C" void remove_and_resignal(int signal_number) {
  for (Slot& slot : slots) {
    if (slot.used != 0) unlink(slot.path);
  }
  for (Slot& slot : tree_slots) {
    if (slot.used != 0) remove_tree(AT_FDCWD, slot.path, 0);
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

void add_slot(std::span<Slot> list, const char* path) {
  const std::lock_guard lock(changing);
  const SignalsHeld held;
  install_once();
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return;
  for (Slot& slot : list) {
    if (slot.used == 0) {
      std::memcpy(slot.path, path, length + 1);
      slot.used = 1;
      return;
    }
  }
}

void free_slot(std::span<Slot> list, const char* path) {
  const std::lock_guard lock(changing);
  const SignalsHeld held;
  for (Slot& slot : list) {
    if (slot.used != 0 && std::strcmp(slot.path, path) == 0) {
      slot.used = 0;
      return;
    }
  }
}

}  // namespace

void remove_on_signal(const char* path) {
  add_slot(slots, path);
}

void keep_on_signal(const char* path) {
  free_slot(slots, path);
}

void remove_tree_on_signal(const char* path) {
  add_slot(tree_slots, path);
}

void keep_tree_on_signal(const char* path) {
  free_slot(tree_slots, path);
}

}  // namespace bbsad
